// The texts a window shows of the shell's state: its title, naming what is edited, and the note
// of a fatal end. Used by the start-up; a backend without a window ignores both.
#pragma once
#include <string>

namespace qxm {

// "A:\QXMENU.DAT — /home/user/pc98 — QXMcust": the data file's DOS path and the host folder or
// disk image it lives in (UTF-8).
std::string WindowTitle();

// The fatal message (Shift-JIS, as printed) with the data file that was tried and what to do,
// for a user who started the program from a menu and sees no standard output (UTF-8).
std::string FatalWindowNote(const char* message);

}  // namespace qxm
