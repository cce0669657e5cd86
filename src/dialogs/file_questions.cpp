/*
 * Builds the question the flow asks before writing over an existing file.
 */
#include "dialogs/file_questions.hpp"

#include "platform/file_access.hpp"

namespace toolbridge {

question replace_question(const std::string& save_dialog_title,
                          const std::filesystem::path& existing_file) {
    // The default answer is the index of choose_again, 1, so Enter picks No.
    return {
        save_dialog_title,
        path_for_message(existing_file.filename()) + " already exists.\nDo you want to replace it?",
        {"&Yes", "&No"},
        static_cast<std::size_t>(replace_answer::choose_again),
        question_icon::warning};
}

}  // namespace toolbridge
