// The questions' titles, texts and answers (millimetre_question, replace_question
// in the words the desktops' own save dialogs use, update_question), each with an
// enum of its answers in order (unit_answer, replace_answer, library_answer). A
// refused table's Error box has the conversion's message word for word, then a
// blank line and its line of help.
#pragma once

#include <filesystem>
#include <string>

#include "dialogs/desktop.hpp"

namespace toolbridge {

// The questions of dialog mode, each with its answers in order: the enum's values
// are the indexes `ask` returns.

// Before the save dialog, about a table whose diameters read as millimetres:
// "Table Unit", Millimetres, Inches or Cancel.
enum class unit_answer { millimetres, inches, cancel };
question millimetre_question();

// Before an existing file is written over, as the desktops' own save dialogs ask it
// (Qt's and Windows' words are the same): titled as the save dialog, "NAME already
// exists." and "Do you want to replace it?", Yes or No, No when Enter is pressed.
enum class replace_answer { replace, choose_again };
question replace_question(const std::string& save_dialog_title,
                          const std::filesystem::path& existing_file);

// Before an existing tool library is written over: updated from the table, keeping
// what the CAM system holds, or replaced; titled as the save dialog, Update when
// Enter is pressed, as it loses nothing. Cancel brings the save dialog back. Where the
// update is already known, `update_outcome` is its summary line ("3 new, 2 changed,
// ..."), shown under the question, and `details` its whole preview; both empty when
// it could not be made (Update then shows why).
enum class library_answer { update, replace, choose_again };
question update_question(const std::string& save_dialog_title,
                         const std::filesystem::path& existing_library,
                         const std::string& update_outcome = {}, std::string details = {});

}  // namespace toolbridge
