// The host key mapping of the SDL backend: editing and function keys by their position (SDL
// scancodes), printable keys by the character the host layout gives them, both through the
// PC-98 key table.
#include "host/sdl/sdl_keys.h"

#include "host/keymap.h"

namespace qxm {
namespace {

constexpr uint8_t kYenSign = 0xA5;

struct PositionKey {
  SDL_Scancode scancode;
  uint8_t pc98;
  bool typesText;
};

// Keys taken by position. Page Down is ROLL UP (the next page), Page Up ROLL DOWN, End HELP.
constexpr PositionKey kPositionKeys[] = {
    {SDL_SCANCODE_ESCAPE, scan::kEsc, false},        {SDL_SCANCODE_BACKSPACE, scan::kBackspace, false},
    {SDL_SCANCODE_TAB, scan::kTab, false},           {SDL_SCANCODE_RETURN, scan::kReturn, false},
    {SDL_SCANCODE_RETURN2, scan::kReturn, false},    {SDL_SCANCODE_KP_ENTER, scan::kReturn, false},
    {SDL_SCANCODE_SPACE, scan::kSpace, true},        {SDL_SCANCODE_INSERT, scan::kIns, false},
    {SDL_SCANCODE_DELETE, scan::kDel, false},        {SDL_SCANCODE_UP, scan::kUp, false},
    {SDL_SCANCODE_LEFT, scan::kLeft, false},         {SDL_SCANCODE_RIGHT, scan::kRight, false},
    {SDL_SCANCODE_DOWN, scan::kDown, false},         {SDL_SCANCODE_HOME, scan::kHome, false},
    {SDL_SCANCODE_END, scan::kHelp, false},          {SDL_SCANCODE_PAGEDOWN, scan::kRollUp, false},
    {SDL_SCANCODE_PAGEUP, scan::kRollDown, false},   {SDL_SCANCODE_INTERNATIONAL4, scan::kXfer, false},
    {SDL_SCANCODE_INTERNATIONAL5, scan::kNfer, false},
    {SDL_SCANCODE_KP_MINUS, 0x40, true},  {SDL_SCANCODE_KP_DIVIDE, 0x41, true}, {SDL_SCANCODE_KP_7, 0x42, true},
    {SDL_SCANCODE_KP_8, 0x43, true},      {SDL_SCANCODE_KP_9, 0x44, true},      {SDL_SCANCODE_KP_MULTIPLY, 0x45, true},
    {SDL_SCANCODE_KP_4, 0x46, true},      {SDL_SCANCODE_KP_5, 0x47, true},      {SDL_SCANCODE_KP_6, 0x48, true},
    {SDL_SCANCODE_KP_PLUS, 0x49, true},   {SDL_SCANCODE_KP_1, 0x4A, true},      {SDL_SCANCODE_KP_2, 0x4B, true},
    {SDL_SCANCODE_KP_3, 0x4C, true},      {SDL_SCANCODE_KP_EQUALS, 0x4D, true}, {SDL_SCANCODE_KP_0, 0x4E, true},
    {SDL_SCANCODE_KP_COMMA, 0x4F, true},  {SDL_SCANCODE_KP_PERIOD, 0x50, true},
    // The Japanese keyboard's two backslash keys are the PC-98's "¥" and "_" keys.
    {SDL_SCANCODE_INTERNATIONAL3, 0x0D, true},       {SDL_SCANCODE_INTERNATIONAL1, 0x33, true},
};

HostKey Key(uint8_t pc98, int shiftFlags, bool typesText) {
  const auto code = Pc98KeyCode(pc98, shiftFlags);
  if (!code) return {};
  return {HostKeyRole::kKey, *code, typesText && !(shiftFlags & kCtrlFlag)};
}

}  // namespace

HostKey TranslateHostKey(SDL_Scancode scancode, SDL_Keycode sym, int shiftFlags) {
  switch (scancode) {
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: case SDL_SCANCODE_CAPSLOCK:
      return {HostKeyRole::kModifier, 0, false};
    case SDL_SCANCODE_INTERNATIONAL2: case SDL_SCANCODE_LANG3: case SDL_SCANCODE_LANG4:
    case SDL_SCANCODE_SCROLLLOCK:
      return {HostKeyRole::kKanaToggle, 0, false};
    default:
      break;
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
    return Key(static_cast<uint8_t>(scan::kF1 + (scancode - SDL_SCANCODE_F1)), shiftFlags, false);
  for (const PositionKey& key : kPositionKeys)
    if (key.scancode == scancode) return Key(key.pc98, shiftFlags, key.typesText);

  const char character = sym == kYenSign ? '\\' : (sym >= 0x21 && sym <= 0x7E) ? static_cast<char>(sym) : 0;
  const auto pc98 = character ? ScanCodeForCharacter(character) : std::nullopt;
  if (!pc98) {
    // A character of the host's layout that no PC-98 key types (an accented letter) may still
    // arrive as text; keys without a character (SDLK_SCANCODE_MASK set) never do.
    const bool character = sym >= 0x20 && sym != 0x7F && !(sym & SDLK_SCANCODE_MASK);
    return {HostKeyRole::kNone, 0, character && !(shiftFlags & kCtrlFlag)};
  }
  HostKey key = Key(*pc98, shiftFlags, true);
  const bool letter = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
  if (letter || (shiftFlags & (kCtrlFlag | kKanaFlag))) return key;
  // A host key whose character is a shifted one on the PC-98 ("=" of a US keyboard) gives that
  // character; a key whose character is the PC-98 key's own takes the PC-98 SHIFT form.
  const auto unshifted = Pc98KeyCode(*pc98, 0);
  if (!unshifted || (*unshifted & 0xFF) != static_cast<uint8_t>(character))
    key.key = static_cast<KeyCode>(*pc98 << 8 | static_cast<uint8_t>(character));
  return key;
}

int ShiftFlagsFromHost(SDL_Keymod modifiers, bool kanaLock) {
  int flags = 0;
  if (modifiers & KMOD_SHIFT) flags |= kShiftFlag;
  if (modifiers & KMOD_CAPS) flags |= kCapsFlag;
  if (kanaLock) flags |= kKanaFlag;
  if (modifiers & KMOD_LALT) flags |= kGrphFlag;
  if (modifiers & KMOD_CTRL) flags |= kCtrlFlag;
  return flags;
}

}  // namespace qxm
