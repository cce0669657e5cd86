#pragma once

#include <filesystem>

#include "dialogs/desktop.hpp"

namespace toolbridge {

// The question before an existing file is written over, as the desktops' own save
// dialogs ask it (Qt's and Windows' words are the same): titled as the save
// dialog, "NAME already exists." and "Do you want to replace it?", Yes or No, No
// when Enter is pressed. Its answers, in order:
enum class replace_answer { replace, choose_again };
question replace_question(const std::string& save_dialog_title,
                          const std::filesystem::path& existing_file);

}  // namespace toolbridge
