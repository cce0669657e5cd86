/*
 * Builds the questions dialog mode asks. Each one holds a title, a text, the answers' labels, the
 * index of the answer Enter picks, an icon and the details. Each index is cast from its answer
 * enum, so it matches what `ask` returns.
 */
#include "dialogs/questions.hpp"

#include <utility>

#include "platform/file_access.hpp"

namespace toolbridge {

question millimetre_question() {
    // Millimetres when Enter is pressed: the table looks like it, and it is asked,
    // never assumed.
    return {"Table Unit",
            "This table looks like millimetres (most diameters are between 3 and 25). Write a "
            "millimetre library?",
            {"&Millimetres", "&Inches", "Cancel"},
            static_cast<std::size_t>(unit_answer::millimetres),
            question_icon::question,
            {}};
}

question replace_question(const std::string& save_dialog_title,
                          const std::filesystem::path& existing_file) {
    // No is the Enter answer: choose_again is index 1, after replace.
    return {
        save_dialog_title,
        path_for_message(existing_file.filename()) + " already exists.\nDo you want to replace it?",
        {"&Yes", "&No"},
        static_cast<std::size_t>(replace_answer::choose_again),
        question_icon::warning,
        {}};
}

question update_question(const std::string& save_dialog_title,
                         const std::filesystem::path& existing_library,
                         const std::string& update_outcome, std::string details) {
    // Only the file name is quoted, not its folder.
    std::string text = path_for_message(existing_library.filename()) +
                       " already exists and is a tool library.\nUpdate it from the table, keeping "
                       "what the CAM system holds for the tools still in the table (presets, "
                       "feeds, holders), or replace it with a new library?";
    // An outcome of "3 new" makes the text end "\n\nUpdating it: 3 new"; with none, it ends at the
    // question.
    if (!update_outcome.empty()) {
        text += "\n\nUpdating it: ";
        text += update_outcome;
    }
    // The details are moved in, to be shown behind "Show details".
    return {save_dialog_title,
            std::move(text),
            {"&Update", "&Replace", "Cancel"},
            static_cast<std::size_t>(library_answer::update),
            question_icon::warning,
            std::move(details)};
}

}  // namespace toolbridge
