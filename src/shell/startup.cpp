// The editor's start-up, its loop between the main screen and the rewrite prompt, and the exit
// sequence; run by the entry once the host is set up.
#include "shell/startup.h"

#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "menu/function_keys.h"
#include "menu/main_screen.h"
#include "menu/menu_model.h"
#include "machine/graphics.h"
#include "machine/backend.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"
#include "machine/services.h"
#include "machine/text_screen.h"
#include "shell/command_line.h"
#include "shell/data_file_note.h"
#include "shell/data_paths.h"
#include "shell/rewrite_prompt.h"
#include "shell/shell_state.h"
#include "shell/write_back.h"
#include "shell/utf8_data.h"
#include "shell/window_title.h"
#include "store/definition_file.h"
#include "store/file_ops.h"
#include "store/help_file.h"
#include "store/journal.h"
#include "store/menu_batch.h"
#include "store/text_store.h"
#include "ui/frames.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"
#include "store/catalogue.h"

namespace qxm {
namespace {

constexpr const char* kDataFileUnreadable = "can not read data file!";
// A file beyond the store's capacity would be cut short by the next save, so it is refused
// before anything can be written.
constexpr const char* kDataFileTooLarge = "data file is too large!";

// The thirteen text-colour keys, in the order of LiveColours.
constexpr const char* kColourKeys[13] = {
    "TITLE_COLOR",    "SUNDAY_COLOR", "SATURDAY_COLOR", "HOLIDAY_COLOR", "HOLIDAY2_COLOR",
    "PERHOLI_COLOR",  "INFO_COLOR",   "FKEY_COLOR",     "TIME_COLOR",    "PERSONAL_COLOR",
    "EVENT_COLOR",    "MENU_NUM_COLOR", "MAIN_COLOR"};

// The message ends with a line end on the host (DOS printed it without one), so a shell prompt
// after it starts on a line of its own.
int Fatal(const char* message, const std::string& earlierSave = {}) {
  ShutdownScreen();
  std::vector<char> text(message, message + std::strlen(message));
  text.push_back('\n');
  text.push_back('\0');
  DosPrint(text.data());
  const std::string note = LoadFailureNote(message) + earlierSave;
  std::fputs(note.c_str(), stdout);
  std::fflush(stdout);
  ActiveBackend().FatalMessage(FatalWindowNote(message, note));
  return 255;
}

// The start-up's note of a companion file that is there but is no plain file (a FIFO, a
// device): it is not read, as if it were missing, and the first screen names it.
std::vector<std::string> startupNotices;

void NoteIfNoFile(const std::string& hostPath, const std::string& name) {
  if (!hostPath.empty() && !NonFileKind(hostPath).empty())
    startupNotices.push_back(name + _(" はファイルではありません"));
}

// The last name of a DOS or host path.
std::string LastName(const std::string& path) {
  const size_t cut = path.find('/') != std::string::npos ? path.rfind('/') : path.rfind('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The store refuses an insertion that would outgrow the DataBuffer; the user is told so.
void ShowStoreFull() { ShowMessage(N_("データがいっぱいで、これ以上追加できません！")); }

// A record is refused when the text has no end marker (it would land at the top of the file);
// the user typed it, so the refusal is said.
void ShowNoEndMarker() { ShowMessage(N_("END OF QXMENUDAT がないので登録できません！")); }

// The notes of the first screen: what the start-up did about an earlier run's save, and another
// editor on the same data file.
constexpr const char* kSaveFinished = N_("前回中断された保存を完了しました");
constexpr const char* kLeftoversRemoved = N_("前回の保存の残りを片付けました");
constexpr const char* kLeftoversKept = N_("前回の保存の残りを片付けられません");
constexpr const char* kHeldByAnother = N_("このデータファイルは他のQXMcustが使用中です");

std::string HostFolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}


// The folders of the files (a symlink's target's too), those on directory drives only.
std::vector<std::string> HostFoldersOf(const std::vector<std::string>& paths) {
  std::vector<std::string> folders;
  for (const std::string& path : paths) {
    if (path.empty() || !DiskImageOf(path).empty()) continue;
    folders.push_back(HostFolderOf(path));
    // A file reached through a symlink is written beside its target.
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) folders.push_back(HostFolderOf(resolved));
  }
  return folders;
}

// Finishes or removes what an earlier run left in the folders (a directory drive's, an image's).
void CleanFolders(const std::vector<std::string>& paths) {
  const Leftovers found = CleanLeftovers(HostFoldersOf(paths));
  // An image renamed into place is read afresh.
  if (found.finished > 0 && !ImageFiles().empty()) ReopenImageDrives();
}

void LoadDefinitions() {
  const std::string hostPath = ResolveDosPath(DefinitionFileDosPath(), false);
  NoteIfNoFile(hostPath, LastName(DefinitionFileDosPath()));
  LoadDefinitionFile(hostPath);
  Ui.backgroundLevels[0] = Definition.backRed;
  Ui.backgroundLevels[1] = Definition.backGreen;
  Ui.backgroundLevels[2] = Definition.backBlue;
  Ui.LineColour = Definition.lineColour;
  ShellState.startBeep = Definition.startBeep;
}


}  // namespace

std::string DataFileDosPath() {
  std::string value;
  if (GetEnvValue("QXM_DAT", value)) return DosPathFromHostText(value);
  if (ShellState.dataOptionGiven) return ShellState.dataPath;
  return ShellState.programDir + "\\QXMENU.DAT";
}

std::string DefinitionFileDosPath() {
  std::string path;
  if (GetEnvValue("QXDEF", path)) return DosPathFromHostText(path);
  return ShellState.programDir + "\\QX.DEF";
}

std::vector<std::string> SaveFolderFiles() {
  std::vector<std::string> files = ImageFiles();
  // The staging folders of image drives live in the temporary folder.
  const char* tmp = std::getenv("TMPDIR");
  files.push_back(std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/.");
  files.push_back(ResolveDosPath(ShellState.programDir + "\\QXMCUST.EXE", true));
  const std::string data = DataFileDosPath();
  files.push_back(ResolveDosPath(data, true));
  files.push_back(ResolveDosPath(BackupNameOf(data), true));
  const MenuBatchPaths batch = BuildMenuBatchPaths(ShellState.programDir, LoadedBatch, LoadedBatch);
  for (const std::string& path : {batch.caller, batch.base})
    if (!path.empty() && path.find('/') == std::string::npos) files.push_back(ResolveDosPath(path, true));
  return files;
}

Leftovers FindEarlierSave() { return CleanLeftovers(HostFoldersOf(SaveFolderFiles()), true); }

const char* LoadDataFile() {
  ShellState.dataPath = DataFileDosPath();
  ShellState.dataHostPath = ResolveDosPath(ShellState.dataPath, false);
  ShellState.bakHostPath = ResolveDosPath(BackupNameOf(ShellState.dataPath), true);
  if (ShellState.dataHostPath.empty()) return kDataFileUnreadable;
  // A FIFO or a device is never read (it would wait for ever): the message names it.
  static std::string notAFile;
  const std::string kind = NonFileKind(ShellState.dataHostPath);
  if (!kind.empty()) {
    notAFile = std::string(kDataFileUnreadable) + " (" + ShellState.dataHostPath + " is " + kind + ", not a file)";
    return notAFile.c_str();
  }
  bool truncated = false;
  if (LoadFile(ShellState.dataHostPath, DataBuffer, &truncated) == 0) return kDataFileUnreadable;
  if (truncated) {
    SetDataText("");
    return kDataFileTooLarge;
  }
  RememberDataFile(ShellState.dataHostPath);
  return nullptr;
}

std::string LoadFailureNote(const char* failure) {
  if (failure != kDataFileUnreadable) return {};
  std::string note = UnreadableDataFileNote();
  // A damaged file system in a disk image can hide the data file: where mtools failed.
  for (const std::string& damage : DiskImageDamage()) note += damage + "\n";
  return note;
}

void ReadStartupSettings() {
  ShellState.beepChange = GetFlag("BEEP_CHANGE:");
  Ui.printNumbers = GetFlag("PRINT_NUM:");
  Ui.graphicTitle = GetFlag("TITLE_GR:");
  ShellState.currentDrive = GetFlag("CURRENT_DRIVE:");
  Ui.mouseActive = GetFlag("MOUSE:");
  ShellState.tenkeyStat = GetFlag("TENKEY_STAT:");
  Ui.pointerShape = GetNumber("MOUSE_CHAR_MODE:", 0);
  Ui.pointerColour = GetNumber("MOUSE_CHAR_COLOR:", 12);
  backupOn = GetFlag("DATA_BACK:");
  commentsOn = GetFlag("COMMENT:");
  for (int i = 0; i < 13; ++i) Ui.LiveColours[i] = GetNumber(kColourKeys[i], 8);
  BatchSettings = BatchSettingsRec{};
  BatchSettings.tmpBatch = GetFlag("TMP_BATCH:");
  GetText("TMP_BAT_DRIVE:", 15, BatchSettings.tmpBatDrive);
  GetText("TMP_BAT_NAME:", 15, BatchSettings.tmpBatName);
  GetText("BAT_NAME:", 15, BatchSettings.batName);
  LoadedBatch = BatchSettings;
  Ui.batchListCount = FindLine(DataBuffer, 0, kSectionHeaders[6]) != 0 ? 3 : 2;
}

namespace {

void SetUpScreen() {
  if (!ShellState.keepLineMode) Force25Lines();
  ShowCursor(0);
  ShowFnKeyLine(0);
  if (Ui.mouseActive) {
    (void)MouseOpen();
    MouseSetRange(8, 35, 620, 385);
    MouseSetPos(260, 140);
    Ui.pointerX = 260;
    Ui.pointerY = 140;
    MouseSetRatio(4, 4);
    ActiveBackend().MouseActive(true);
  }
  if (!ShellState.keepScreen) {
    ResetGraphics();
    InitGraphicsMode();
    SetDisplayPage(0);
    SetDrawPage(0);
  } else {
    InitGraphicsMode();
    SetDisplayPage(1);
    SetDrawPage(1);
  }
  ClearGraphics(0);
}

}  // namespace

void ShutdownScreen() {
  ClearArea(1, 1, 80, 25);
  ClearGraphics(0);
  if (!ShellState.keepScreen) {
    ResetGraphics();
    LoadStandardPalette();
    RestoreDigitalMode();
  }
  SetCursorPos(1, 1);
  if (Ui.mouseActive) {
    MouseClose();
    ActiveBackend().MouseActive(false);
  }
  RestoreBreak();
  RestoreKeyCodes();
  if (ShellState.keepScreen) {
    ClearGraphics(0);
    SetDisplayPage(0);
    SetDrawPage(0);
  }
  if (!ShellState.keepLineMode) RestoreTextLines();
  if (!ShellState.keepScreen) {
    ShowCursor(1);
    ShowFnKeyLine(1);
  }
}

int RunEditor(const std::vector<std::string>& arguments) {
  ShutdownScreenHook = ShutdownScreen;
  SetStoreFullHandler(ShowStoreFull);
  SetNoEndMarkerHandler(ShowNoEndMarker);
  InstallSettingsDispatch();

  InstallKeyCodes();
  DisableBreak();
  InitSettingsLabels();
  // What a killed save left is finished or removed before any file is read (in an image, already
  // when it was opened).
  Leftovers cleaned = TakeLeftoversCleaned();
  if (!CleanBeforeOpening()) cleaned = Leftovers{};
  CleanFolders(SaveFolderFiles());
  LoadDefinitions();

  ApplyOptions(arguments);
  CleanFolders(SaveFolderFiles());
  if (ShellState.plainMode) {
    Ui.PlainMode = 1;
    Ui.darkLine = 2;
  }
  MainScreen.item = ShellState.directItem;
  if (ShellState.directStart) Ui.pointerStarted = 1;

  const char* failure = LoadDataFile();
  ActiveBackend().SetTitle(WindowTitle());
  if (failure) {
    // What the start finished or removed of an earlier save is said even when it goes no further.
    const Leftovers later = TakeLeftoversCleaned();
    if (cleaned.finished + later.finished > 0)
      return Fatal(failure, "an earlier run's interrupted save was finished\n");
    if (cleaned.removed + later.removed > 0) return Fatal(failure, "what an earlier run's save left was removed\n");
    return Fatal(failure);
  }
  const Utf8DataFile utf8Data = ConvertUtf8DataFile();
  ReadStartupSettings();
  CleanFolders(SaveFolderFiles());
  const Leftovers later = TakeLeftoversCleaned();
  const Leftovers earlierSave{cleaned.finished + later.finished, cleaned.removed + later.removed,
                              cleaned.kept + later.kept, {}};
  if (earlierSave.kept > 0)
    startupNotices.push_back(kLeftoversKept);
  else if (earlierSave.finished > 0)
    startupNotices.push_back(kSaveFinished);
  else if (earlierSave.removed > 0)
    startupNotices.push_back(kLeftoversRemoved);
  // The advisory lock on the data file (on an image, on the image file), held until the end.
  const std::string image = DiskImageOf(ShellState.dataHostPath);
  if (!LockForEditing(image.empty() ? ShellState.dataHostPath : image)) startupNotices.push_back(kHeldByAnother);

  RecountMenu();
  BuildFunctionKeyLabels();
  const std::string helpHostPath = ResolveDosPath(ShellState.programDir + "\\QXMCUST.HLP", false);
  NoteIfNoFile(helpHostPath, "QXMCUST.HLP");
  LoadHelpFile(ShellState.ownHelpFile.empty() ? helpHostPath : ShellState.ownHelpFile);

  if (!ShellState.currentDrive) (void)ChangeDir(ShellState.programDir.c_str());
  SetUpScreen();
  LoadMenuColours();
  if (ShellState.startBeep) {
    if (ShellState.beepChange) SetBeepTone();
    Beep();
  }
  Ui.mode = 0;
  DrawMainFrame();
  // A data file saved as UTF-8 opens only when the user takes its conversion.
  if (utf8Data.line != 0) {
    if (!AskAboutUtf8DataFile(utf8Data)) {
      FlushKeys();
      if (utf8Data.unconvertibleLine == 0) {
        ShutdownScreen();
        return 0;
      }
      char message[96];
      std::snprintf(message, sizeof message, "data file is UTF-8: line %d has a character Shift-JIS lacks!",
                    utf8Data.unconvertibleLine);
      return Fatal(message);
    }
    DrawMainFrame();
  }
  if (!startupNotices.empty()) {
    for (const std::string& notice : startupNotices) ShowMessage(notice.c_str());
    startupNotices.clear();
    DrawMainFrame();
  }
  // Another process that has an image open (an emulator) is named at once; nothing waits.
  if (const std::string note = DiskImagesInUseNote(); !note.empty()) PutText(1, 25, note.c_str(), Ui.LiveColours[6], 0);

  int stop = 0;
  if (Ui.pointerStarted == 1) stop = RunSettingsScreenHook(MainScreen.item);
  while (stop == 0) {
    const int result = RunMainScreen();
    if (result == 0)
      stop = ConfirmRewrite();
    else if (result == 1)
      stop = 1;
  }

  FlushKeys();
  ShutdownScreen();
  return 0;
}

}  // namespace qxm
