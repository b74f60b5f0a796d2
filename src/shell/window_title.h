// The texts a window shows of the shell's state: its title, naming what is edited, and the note
// of a fatal end. Used by the start-up; a backend without a window ignores both.
#pragma once
#include <string>

namespace qxm {

// "A:\QXMENU.DAT — /home/user/pc98 — QXMcust": the data file's DOS path and the host folder or
// disk image it lives in (UTF-8).
std::string WindowTitle();

// The fatal message (Shift-JIS, as printed) and the note printed after it (UTF-8: the data file
// tried and why it was not read), with what to do when the file was not read, for a user who
// started the program from a menu and sees no standard output (UTF-8).
std::string FatalWindowNote(const char* message, const std::string& note);

}  // namespace qxm
