// The SDL backend: the model in a window, host keys, text input, pointer and beeper. Built as the
// module qxmcust-sdl.so, which the shell loads for --backend=sdl (sdl_loader.cpp); screens reach
// it only through the key buffer and the mouse.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "host/backends.h"
#include "host/compositor.h"
#include "host/icon.h"
#include "host/keymap.h"
#include "host/pointer_feed.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/sdl_module.h"
#include "store/sjis.h"
#include "host/snapshot.h"
#include "machine/keyboard.h"
#include "machine/model.h"
#include "machine/mouse.h"

namespace qxm {
namespace {

constexpr int kAudioRate = 44100;
constexpr int16_t kBeepAmplitude = 4000;
constexpr int64_t kAudioTailMs = 100;

// Wall-clock time, so that the wake-ups for the clock fall on its seconds. (<chrono> cannot be
// compiled with the program's Shift-JIS execution character set.)
int64_t WallMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Standard error sent to /dev/null for a scope: for libraries that print their own complaints
// about what the program handles anyway (no sound device, no Wayland compositor).
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)), null_(open("/dev/null", O_WRONLY)) {
    std::fflush(stderr);
    if (saved_ >= 0 && null_ >= 0) dup2(null_, STDERR_FILENO);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ >= 0 && null_ >= 0) dup2(saved_, STDERR_FILENO);
    if (null_ >= 0) close(null_);
    if (saved_ >= 0) close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_, null_;
};

// The hints SDL reads as its video starts: set before the display is first probed, which may
// leave the video running for the window.
void SetVideoHints() {
  SDL_SetHint(SDL_HINT_IME_INTERNAL_EDITING, "1");
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // SIGINT is the program's own business (break handling); SIGTERM must still end it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

// SDL falls back to drivers that show nothing (offscreen, dummy) when no display answers.
bool OnDisplayDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

// True when the renderer is OpenGL on a rasterizer that runs on the processor (Mesa's llvmpipe
// and softpipe).
bool SoftwareRasterizer(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE)) return false;
  if (!info.name || std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  using GlGetString = const unsigned char* (*)(unsigned);
  const auto glGetString = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name = glGetString ? reinterpret_cast<const char*>(glGetString(kGlRenderer)) : nullptr;
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(name, software)) return true;
  return false;
}

// A printable key held back while host text input is on: the text event that follows it tells
// what it typed, and the key is posted in its place (keeping its scan code) when they agree.
struct HeldKey {
  bool held = false;
  KeyCode key = 0;
};

// The largest whole scale up to 2 at which the window, with room for a title bar, fits the area.
int FittingScale(const SDL_Rect& usable) {
  constexpr int kTitleBarAllowance = 32;
  for (int scale = 2; scale > 1; --scale)
    if (kFrameWidth * scale <= usable.w && kFrameHeight * scale + kTitleBarAllowance <= usable.h) return scale;
  return 1;
}

// The program's icon (its title letters over a menu) as the window's icon, for the task bar and
// the window list.
void SetIcon(SDL_Window* window) {
  constexpr int kIconSize = 64;
  std::vector<uint32_t> pixels = DrawIcon(kIconSize);
  if (pixels.empty()) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kIconSize, kIconSize, 32, kIconSize * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// Whether a window manager runs on the X display: one that follows the EWMH sets this on the
// root window.
bool XWindowManagerRuns(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                        &type, &format, &items, &after, &data);
  if (data) XFree(data);
  return status == Success && type != None && items > 0;
}

class SdlBackend final : public Backend {
 public:
  SdlBackend() = default;

  ~SdlBackend() override {
    if (audio_) SDL_CloseAudioDevice(audio_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_ShowCursor(SDL_ENABLE);
    SDL_Quit();
  }

  bool Open(const SdlOptions& options, std::string& error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, options.smoothScaling ? "linear" : "nearest");
    SetVideoHints();
    bool started = false;
    {
      QuietStandardError quiet;
      started = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    if (!started) {
      error = std::string("cannot open the SDL window: ") + SDL_GetError() +
              " (use --backend=headless to run without a display)";
      return false;
    }
    if (!OnDisplayDriver()) {
      error = std::string("no display is available for the SDL window (SDL found only its \"") +
              SDL_GetCurrentVideoDriver() + "\" driver); use --backend=headless with a key script";
      return false;
    }
    // The usable area is the screen without its panels: a window centred in it is never cut off.
    SDL_Rect usable{0, 0, kFrameWidth * 2, kFrameHeight * 2};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const int scale = options.scale > 0 ? options.scale : FittingScale(usable);
    const int width = kFrameWidth * scale, height = kFrameHeight * scale;
    const int x = width <= usable.w ? usable.x + (usable.w - width) / 2 : SDL_WINDOWPOS_CENTERED;
    const int y = height <= usable.h ? usable.y + (usable.h - height) / 2 : SDL_WINDOWPOS_CENTERED;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const auto createWindow = [&] {
      SDL_Window* window = SDL_CreateWindow("QXMcust", x, y, width, height, flags);
      if (window) SetIcon(window);
      return window;
    };
    window_ = createWindow();
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ && !EnvironmentSet("SDL_RENDER_DRIVER") && SoftwareRasterizer(renderer_)) {
      // OpenGL drawn by the processor (a virtual display, no GPU driver) costs far more a frame
      // than SDL's own software renderer on a plain X framebuffer.
      SDL_DestroyRenderer(renderer_);
      SDL_DestroyWindow(window_);
      renderer_ = nullptr;
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      window_ = createWindow();
      if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_) {
      SDL_RenderSetLogicalSize(renderer_, kFrameWidth, kFrameHeight);
      // Nearest-neighbour at a fractional scale makes some logical pixels 2 host pixels and some
      // 3, so strokes and frame lines change thickness across the screen.
      SDL_RenderSetIntegerScale(renderer_, options.smoothScaling ? SDL_FALSE : SDL_TRUE);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, kFrameWidth,
                                   kFrameHeight);
    }
    if (!texture_) {
      error = std::string("cannot open the SDL window: ") + SDL_GetError() +
              " (use --backend=headless to run without a display)";
      return false;
    }
    fullscreen_ = options.fullscreen;
    windowed_ = {x == SDL_WINDOWPOS_CENTERED ? 0 : x, y == SDL_WINDOWPOS_CENTERED ? 0 : y, width, height};
    if (!fullscreen_) SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    // SDL starts with text input on; the input method is only wanted inside a line-editor field.
    SDL_StopTextInput();
    return true;
  }

  void InputDemand() override {
    CloseFinishedBeep();
    Present();
    const int64_t now = WallMilliseconds();
    // Wake for the clock's next second (just after it, so the time shown has moved on) and for
    // the next blink change when something on the screen blinks.
    int64_t wake = (now / 1000 + 1) * 1000 + 2;
    if (PhaseMatters(Screen)) wake = std::min(wake, NextPhaseChange(now) + 1);
    if (audio_) wake = std::min(wake, beepEndsAt_ + kAudioTailMs);
    // Button changes held for the next mouse reads are given out first, without waiting.
    pointer_.BeginInputDemand();
    const int timeout = pointer_.Holding() ? 0 : static_cast<int>(std::clamp<int64_t>(wake - now, 1, 1000));
    SDL_Event event;
    if (timeout == 0 ? SDL_PollEvent(&event) : SDL_WaitEventTimeout(&event, timeout)) {
      Handle(event);
      while (SDL_PollEvent(&event)) Handle(event);
    }
    PostHeldKey();
  }

  void Beep(int hz, int milliseconds) override {
    if (!OpenAudio() || hz <= 0 || milliseconds <= 0) return;
    const int samples = audioSpec_.freq * milliseconds / 1000;
    const int halfPeriod = std::max(1, audioSpec_.freq / (2 * hz));
    std::vector<int16_t> wave(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) wave[i] = (i / halfPeriod) % 2 ? -kBeepAmplitude : kBeepAmplitude;
    SDL_ClearQueuedAudio(audio_);
    if (SDL_QueueAudio(audio_, wave.data(), static_cast<Uint32>(wave.size() * sizeof(int16_t))) == 0)
      SDL_PauseAudioDevice(audio_, 0);
    beepEndsAt_ = WallMilliseconds() + milliseconds;
  }

  void TextInput(bool on, int col, int row) override {
    textInput_ = on;
    if (!on) {
      PostHeldKey();
      SDL_StopTextInput();
      return;
    }
    // The candidate window goes to the text cursor's cell, in window coordinates.
    int x = 0, y = 0, right = 0, bottom = 0;
    const float cellX = static_cast<float>((std::clamp(col, 1, kTextColumns) - 1) * 8);
    const float cellY = static_cast<float>((std::clamp(row, 1, kTextRows) - 1) * 16);
    SDL_RenderLogicalToWindow(renderer_, cellX, cellY, &x, &y);
    SDL_RenderLogicalToWindow(renderer_, cellX + 8, cellY + 16, &right, &bottom);
    SDL_Rect rect{x, y, std::max(1, right - x), std::max(1, bottom - y)};
    SDL_SetTextInputRect(&rect);
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
  }

  void AfterMouseRead() override { pointer_.AfterMouseRead(); }

  void MouseActive(bool on) override {
    mouseActive_ = on;
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
  }

  void SetTitle(const std::string& title) override {
    // SDL gives X11 the UTF-8 title through the C library's character type, which stays "C"
    // in this program (it converts Shift-JIS itself): a UTF-8 one is set for the call.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current ? current : "C";
    std::setlocale(LC_CTYPE, "C.UTF-8");
    SDL_SetWindowTitle(window_, title.c_str());
    std::setlocale(LC_CTYPE, saved.c_str());
  }

  void FatalMessage(const std::string& message) override {
    Present();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "QXMcust", message.c_str(), window_);
  }

 private:
  // ---- the frame -----------------------------------------------------------------------------
  void Present() {
    const BlinkPhase phase = PhaseAt(WallMilliseconds());
    const bool phaseShown = !PhaseMatters(Screen) || phase == shownPhase_;
    if (!uploaded_ || Screen.version != shownVersion_ || !phaseShown) {
      const FramePixel* frame = composer_.Compose(Screen, phase);
      shownVersion_ = Screen.version;
      shownPhase_ = phase;
      // Only the lines that changed are composed and sent; screens redraw their clock boxes on
      // every poll, and a frame that came out the same is not sent at all.
      int first = composer_.FirstChanged(), last = composer_.LastChanged();
      if (!uploaded_) first = 0, last = kFrameHeight;
      if (first < last) {
        const SDL_Rect lines{0, first, kFrameWidth, last - first};
        SDL_UpdateTexture(texture_, &lines, frame + first * kFrameWidth,
                          kFrameWidth * static_cast<int>(sizeof(FramePixel)));
        uploaded_ = true;
        needPresent_ = true;
      }
    }
    if (!needPresent_) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    needPresent_ = false;
  }

  void Screenshot() {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::string name = std::string("qxmcust-") + stamp + ".png";
    for (int n = 2; std::filesystem::exists(name); ++n) name = std::string("qxmcust-") + stamp + "-" + std::to_string(n) + ".png";
    auto shot = std::make_unique<FramePixel[]>(kFramePixels);
    ComposeFrame(Screen, kVisiblePhase, shot.get());
    if (WriteFramePng(name, shot.get()))
      std::fprintf(stderr, "qxmcust: screenshot saved as %s\n", name.c_str());
    else
      std::fprintf(stderr, "qxmcust: cannot write the screenshot %s\n", name.c_str());
  }

  // ---- events --------------------------------------------------------------------------------
  void Handle(const SDL_Event& event) {
    if (held_.held && event.type != SDL_TEXTINPUT) PostHeldKey();
    switch (event.type) {
      case SDL_KEYDOWN: KeyDown(event.key); break;
      case SDL_KEYUP: SetShiftFlags(ShiftFlagsFromHost(static_cast<SDL_Keymod>(event.key.keysym.mod), kana_)); break;
      case SDL_TEXTINPUT: Text(event.text.text); break;
      case SDL_MOUSEMOTION: Follow(event.motion.x, event.motion.y); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: Button(event.button); break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
          SetShiftFlags(ShiftFlagsFromHost(static_cast<SDL_Keymod>(SDL_GetModState() & KMOD_CAPS), kana_));
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED)
          MatchWindowToLayout();
        needPresent_ = true;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: uploaded_ = false; break;
      case SDL_QUIT: CloseRequested(); break;
      default: break;
    }
  }

  void KeyDown(const SDL_KeyboardEvent& event) {
    const SDL_Keysym& keysym = event.keysym;
    const int flags = ShiftFlagsFromHost(static_cast<SDL_Keymod>(keysym.mod), kana_);
    if (keysym.scancode == SDL_SCANCODE_F11 && !event.repeat) {
      if (!fullscreen_) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      }
      fullscreen_ = !fullscreen_;
      SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      MatchWindowToLayout();
      return;
    }
    if (keysym.scancode == SDL_SCANCODE_F12 && !event.repeat) {
      Screenshot();
      return;
    }
    const HostKey key = TranslateHostKey(keysym.scancode, keysym.sym, flags);
    if (key.role == HostKeyRole::kKanaToggle && !event.repeat) kana_ = !kana_;
    SetShiftFlags(ShiftFlagsFromHost(static_cast<SDL_Keymod>(keysym.mod), kana_));
    if (key.role != HostKeyRole::kKey) return;
    if (textInput_ && key.typesText) {
      held_ = {true, key.key};
      return;
    }
    PostKey(key.key);
  }

  void PostHeldKey() {
    if (held_.held) PostKey(held_.key);
    held_ = {};
  }

  // Committed text: ASCII characters as the keys that type them, the rest as Shift-JIS bytes.
  void Text(const char* utf8) {
    const std::string text(utf8);
    if (held_.held) {
      const HeldKey held = held_;
      held_ = {};
      if (text.size() == 1 && static_cast<uint8_t>(text[0]) == (held.key & 0xFF)) {
        PostKey(held.key);
        return;
      }
      // Under KANA lock the key gives its kana while the host typed the key's own character.
      if (text.size() == 1 && (held.key & 0xFF) >= 0xA1 && (held.key & 0xFF) <= 0xDF) {
        PostKey(held.key);
        return;
      }
    }
    std::string bytes;
    for (size_t i = 0; i < text.size();) {
      const unsigned char lead = static_cast<unsigned char>(text[i]);
      if (lead < 0x80) {
        if (!bytes.empty()) PostTextBytes(Utf8ToSjis(bytes));
        bytes.clear();
        if (auto key = KeyCodeForCharacter(static_cast<char>(lead))) PostKey(*key);
        ++i;
        continue;
      }
      size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
      bytes += text.substr(i, length);
      i += length;
    }
    if (!bytes.empty()) PostTextBytes(Utf8ToSjis(bytes));
  }

  // SDL lays the picture out for the size it believes the window has. Under an X server without a
  // window manager nobody carries out a full-screen request or its undoing: the window keeps its
  // old size while SDL draws for the new one, shifted and cut off. There the program gives the
  // window that size itself, the screen's in full screen and its own windowed place out of it,
  // after every change, so that the picture is laid out for the window's real size.
  void MatchWindowToLayout() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const Window window = info.info.x11.window;
    if (XWindowManagerRuns(display)) return;
    XWindowAttributes real{};
    if (!XGetWindowAttributes(display, window, &real)) return;
    SDL_Rect target = windowed_;
    if (fullscreen_ && SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &target) != 0) return;
    if (real.width == target.w && real.height == target.h && real.x == target.x && real.y == target.y) return;
    XMoveResizeWindow(display, window, target.x, target.y, static_cast<unsigned>(target.w),
                      static_cast<unsigned>(target.h));
    XFlush(display);
    needPresent_ = true;
  }

  // ---- the mouse -----------------------------------------------------------------------------
  bool MouseInUse() const { return mouseActive_ || Mouse.installed; }

  void Follow(int x, int y) {
    if (MouseInUse()) pointer_.Motion(x, y);
  }

  void Button(const SDL_MouseButtonEvent& event) {
    if (!MouseInUse()) return;
    if (event.button != SDL_BUTTON_LEFT && event.button != SDL_BUTTON_RIGHT) return;
    pointer_.Button(event.button == SDL_BUTTON_LEFT, event.type == SDL_MOUSEBUTTONDOWN, event.x, event.y);
  }

  // The PC-98 has no close button: the editor's own Q and ESC end it. On the main screen a close
  // is its ESC, which asks whether to rewrite the data file; anywhere else the window asks before
  // it ends the program, so a stray click cannot throw the edits away.
  void CloseRequested() {
    if (const KeyCode key = WindowCloseKey()) {
      PostKey(key);
      return;
    }
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Go on editing"},
        {0, 1, "Quit without saving"},
    };
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING, window_, "QXMcust",
                                 "The data file is written only from the main screen:\n"
                                 "leave this screen, and ESC on the main screen asks\n"
                                 "whether to rewrite it.\n\n"
                                 "Quit now without saving the edits?",
                                 SDL_arraysize(buttons), buttons, nullptr};
    int chosen = 0;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
      // No box could be shown: the close is refused, and said where the user may see it.
      std::fprintf(stderr, "qxmcust: the window stays open: leave this screen and end with ESC or Q\n");
      Beep(BeepToneHz(), 100);
      return;
    }
    needPresent_ = true;
    if (chosen != 1) return;
    std::fprintf(stderr, "qxmcust: window closed, the data file was not rewritten\n");
    std::exit(0);
  }

  // ---- the beeper ----------------------------------------------------------------------------
  // The device is open only while a tone plays: an open SDL device runs its mixing thread even
  // when paused, which an idle editor must not pay for.
  bool OpenAudio() {
    if (audio_) return true;
    if (audioUnavailable_) return false;
    // The sound libraries report a machine without sound on standard error themselves; for the
    // editor that only means there is no beep.
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{};
      want.freq = kAudioRate;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 1024;
      audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &audioSpec_, 0);
    }
    audioUnavailable_ = audio_ == 0;
    if (!audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return audio_ != 0;
  }

  void CloseFinishedBeep() {
    // The device's own buffer still plays after the queue has drained.
    if (audio_ && SDL_GetQueuedAudioSize(audio_) == 0 && WallMilliseconds() >= beepEndsAt_ + kAudioTailMs) {
      SDL_CloseAudioDevice(audio_);
      audio_ = 0;
      SDL_QuitSubSystem(SDL_INIT_AUDIO);  // and its device hot-plug thread
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  FrameComposer composer_;  // holds the frame in the texture
  bool uploaded_ = false;
  bool needPresent_ = true;
  uint64_t shownVersion_ = 0;
  BlinkPhase shownPhase_;
  bool fullscreen_ = false;
  SDL_Rect windowed_{};  // the window's place and size out of full screen
  bool textInput_ = false;
  bool mouseActive_ = false;
  bool kana_ = false;
  HeldKey held_;
  PointerFeed pointer_;
  bool audioUnavailable_ = false;
  SDL_AudioDeviceID audio_ = 0;
  SDL_AudioSpec audioSpec_{};
  int64_t beepEndsAt_ = 0;
};

// A display that answers keeps its connection for the window that is opened next: closing it
// and connecting again races an X server that resets when its last client leaves (Xvfb, a bare
// X session), and the window then finds only SDL's offscreen driver.
bool SdlDisplayAvailable() {
  if (!EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY")) return false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) return OnDisplayDriver();
  SetVideoHints();
  QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  if (OnDisplayDriver()) return true;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return false;
}

Backend* CreateSdlBackendInModule(const SdlOptions& options, std::string& error) {
  if (!EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY")) {
    error = "no display is available for the SDL window (neither DISPLAY nor WAYLAND_DISPLAY is set); "
            "use --backend=headless with a key script";
    return nullptr;
  }
  auto backend = std::make_unique<SdlBackend>();
  if (!backend->Open(options, error)) return nullptr;
  return backend.release();
}

}  // namespace
}  // namespace qxm

extern "C" __attribute__((visibility("default"))) const qxm::SdlModuleEntry qxmcust_sdl_module = {
    qxm::kSdlModuleInterface, qxm::SdlDisplayAvailable, qxm::CreateSdlBackendInModule};
