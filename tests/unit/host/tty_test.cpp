// The terminal backend's pure halves: the picture of the model (characters, widths, colours,
// attribute effects), the painter's changed-cell output, and terminal bytes to PC-98 keys.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <vector>
#include <string>

#include "store/sjis.h"
#include "host/tty/tty_keys.h"
#include "host/tty/tty_screen.h"
#include "machine/keyboard.h"

namespace qxm {
namespace {

// The sources are compiled to Shift-JIS: terminal bytes are written as UTF-8 literals.
std::string U(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// ---- the picture ----------------------------------------------------------------------------

class TtyPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model_ = std::make_unique<ScreenModel>();
    picture_ = std::make_unique<TermPicture>();
  }
  TextCell& Cell(int col, int row) { return model_->text[(row - 1) * kTextColumns + (col - 1)]; }
  const TermCell& Shown(int col, int row) const { return picture_->cells[(row - 1) * kTextColumns + (col - 1)]; }
  void Build(BlinkPhase phase = kVisiblePhase) { BuildTermPicture(*model_, phase, *picture_); }
  // A double-byte character from its Shift-JIS form, over (col, row) and the cell after it.
  void PutKanji(int col, int row, const std::string& sjis) {
    ASSERT_EQ(sjis.size(), 2u);
    int lead = static_cast<unsigned char>(sjis[0]), second = static_cast<unsigned char>(sjis[1]);
    lead -= lead >= 0xE0 ? 0xB0 : 0x70;
    int j1 = lead * 2, j2 = second;
    if (second >= 0x9F) {
      j2 -= 0x7E;
    } else {
      --j1;
      j2 -= second >= 0x80 ? 0x20 : 0x1F;
    }
    Cell(col, row).code = static_cast<uint16_t>(j2 << 8 | (j1 - 0x20));
    Cell(col + 1, row).code = static_cast<uint16_t>(Cell(col, row).code | 0x8000);
  }
  std::unique_ptr<ScreenModel> model_;
  std::unique_ptr<TermPicture> picture_;
};

TEST_F(TtyPictureTest, CellsShowTheirCharactersInTheWidthsTerminalsGiveThem) {
  Cell(1, 1).code = 'A';
  Cell(2, 1).code = 0xB1;  // half-width katakana A
  Cell(3, 1).code = 0x96;  // a graphic symbol: a vertical bar
  PutKanji(5, 1, "日");
  PutKanji(8, 1, "○");   // ambiguous width in Unicode
  PutKanji(11, 1, "本");
  Cell(12, 1).code = 'x';  // the right half overwritten: half a character is left
  Cell(20, 1).code = 0x8000 | Cell(5, 1).code;  // a right half alone
  // Symbols of ambiguous width with a full-width form take it, as the Windows code page gives it.
  PutKanji(30, 1, "−");
  PutKanji(32, 1, "¢");
  PutKanji(34, 1, "£");
  PutKanji(36, 1, "¬");
  Build();
  const struct {
    int col;
    const char* text;
    CellWidth width;
  } cases[] = {
      {1, "A", CellWidth::kNarrow},        {2, "ｱ", CellWidth::kNarrow},     {3, "│", CellWidth::kUnsure},
      {5, "日", CellWidth::kWide},          {6, "", CellWidth::kCovered},    {8, "○", CellWidth::kWideUnsure},
      {9, "", CellWidth::kCovered},        {11, "?", CellWidth::kNarrow},   {12, "x", CellWidth::kNarrow},
      {20, "?", CellWidth::kNarrow},       {40, " ", CellWidth::kNarrow},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shown(c.col, 1).text, SjisToUtf8(c.text)) << "column " << c.col;
    EXPECT_EQ(Shown(c.col, 1).width, c.width) << "column " << c.col;
  }
  const struct {
    int col;
    const char8_t* utf8;
  } fullWidth[] = {{30, u8"\uFF0D"}, {32, u8"\uFFE0"}, {34, u8"\uFFE1"}, {36, u8"\uFFE2"}};
  for (const auto& c : fullWidth) {
    EXPECT_EQ(Shown(c.col, 1).text, U(c.utf8)) << "column " << c.col;
    EXPECT_EQ(Shown(c.col, 1).width, CellWidth::kWide) << "column " << c.col;
  }
}

TEST_F(TtyPictureTest, AttributesAndTheGraphicsUnderneathGiveTheColours) {
  model_->graphicsOn = true;
  model_->sixteenColour = true;
  model_->palette[5][0] = 15;  // entry 5: red 15, green 0, blue 3
  model_->palette[5][2] = 3;
  // Cell (1, 1): 9 of its 16 lines in entry 5, the rest in entry 0: entry 5 covers most.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 8; ++x) model_->pages[0][y * kGraphicsWidth + x] = 5;
  // Cell (2, 1): 7 lines only, so entry 0 covers most.
  for (int y = 0; y < 7; ++y)
    for (int x = 8; x < 16; ++x) model_->pages[0][y * kGraphicsWidth + x] = 5;
  const FramePixel entry5 = 0xFF0033, entry0 = 0x000000;
  constexpr uint8_t kGreenVisible = 0x81, kYellowVisible = 0xC1;
  const struct {
    int col;
    uint8_t attr;
    const char* text;
    FramePixel fg, bg;
    bool underline;
    BlinkPhase phase;
  } cases[] = {
      {1, kGreenVisible, "A", 0x00FF00, entry5, false, kVisiblePhase},
      {2, kGreenVisible, "A", 0x00FF00, entry0, false, kVisiblePhase},
      {1, kYellowVisible | 0x04, "A", entry5, 0xFFFF00, false, kVisiblePhase},   // reverse
      {1, kYellowVisible | 0x08, "A", 0xFFFF00, entry5, true, kVisiblePhase},    // underline
      {1, kYellowVisible & ~1, " ", entry5, entry5, false, kVisiblePhase},       // secret
      {1, (kYellowVisible & ~1) | 0x04, " ", entry5, entry5, false, kVisiblePhase},  // secret, reversed
      {1, kYellowVisible | 0x02, "A", 0xFFFF00, entry5, false, kVisiblePhase},   // blink, shown
      {1, kYellowVisible | 0x02, " ", 0xFFFF00, entry5, false, BlinkPhase{false, true}},  // blink, hidden
      {1, kYellowVisible | 0x06, " ", entry5, 0xFFFF00, false, BlinkPhase{false, true}},  // and reversed
  };
  for (const auto& c : cases) {
    Cell(c.col, 1) = TextCell{'A', c.attr};
    Build(c.phase);
    const TermCell& cell = Shown(c.col, 1);
    EXPECT_STREQ(cell.text, c.text) << std::hex << int(c.attr);
    EXPECT_EQ(cell.fg, c.fg) << std::hex << int(c.attr);
    EXPECT_EQ(cell.bg, c.bg) << std::hex << int(c.attr);
    EXPECT_EQ(cell.underline, c.underline) << std::hex << int(c.attr);
    Cell(c.col, 1) = TextCell{};
  }
  Build();
  EXPECT_FALSE(picture_->anyBlink);
  model_->graphicsOn = false;
  Build();
  EXPECT_EQ(Shown(1, 1).bg, 0u) << "with the graphics display off nothing is behind the text";
}

TEST(TtyColour, NearestOf256KeepsHues) {
  const struct {
    FramePixel colour;
    int index;
  } cases[] = {
      {0x000000, 16},  {0xFFFFFF, 231}, {0xFF0000, 196}, {0x00FF00, 46}, {0x0000FF, 21}, {0xFFFF00, 226},
      {0x223366, 60},   // the editor's dark blue (levels 2, 3, 6) stays blue, not the teal of 0, 95, 95
      {0x88AAFF, 111},  // a light blue
      {0x808080, 244},  // a grey takes the grey ramp
  };
  for (const auto& c : cases) EXPECT_EQ(Nearest256Colour(c.colour), c.index) << std::hex << c.colour;
}

// ---- the painter ----------------------------------------------------------------------------

TEST_F(TtyPictureTest, PainterSendsOnlyWhatChanged) {
  TermPainter painter(true);
  Cell(1, 1) = TextCell{'Q', 0xE1};
  Build();
  std::string first;
  painter.Paint(*picture_, first);
  EXPECT_NE(first.find("\x1b[1;1H"), std::string::npos);
  EXPECT_NE(first.find("\x1b[25;1H"), std::string::npos) << "the first picture is sent whole";
  EXPECT_NE(first.find("38;2;255;255;255"), std::string::npos) << "24-bit colour";

  std::string again;
  painter.Paint(*picture_, again);
  EXPECT_EQ(again, "") << "an unchanged picture costs nothing";

  Cell(40, 10) = TextCell{'Z', 0x41};  // red
  PutKanji(50, 12, "○");  // Shift-JIS here
  Build();
  std::string changed;
  painter.Paint(*picture_, changed);
  EXPECT_NE(changed.find("\x1b[10;40HZ"), std::string::npos);
  // The ambiguous character: its right cell blanked first, then the character in the left.
  EXPECT_NE(changed.find("\x1b[12;51H \x1b[12;50H" + U(u8"○")), std::string::npos) << changed;
  EXPECT_EQ(changed.find("\x1b[1;1H"), std::string::npos) << "cells that stayed are not sent";

  TermPainter cube(false);
  std::string indexed;
  cube.Paint(*picture_, indexed);
  EXPECT_NE(indexed.find("38;5;196"), std::string::npos) << "red as the nearest of 256";
  EXPECT_EQ(indexed.find("38;2;"), std::string::npos);
}

// A terminal as far as the painter uses one: the cursor moves (CUP, CUF), SGR colours and
// underline, erases (EL to the end of the line, ECH), and characters one or two columns wide
// (the ambiguous "○" as `unsureWidth` columns).
class FakeTerminal {
 public:
  struct Cell {
    std::string text = "?";
    long fg = -1, bg = -1;
    bool underline = false;
  };
  explicit FakeTerminal(int unsureWidth) : unsureWidth_(unsureWidth) {}
  void Apply(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b') {
        ASSERT_EQ(bytes[i + 1], '[') << ::testing::PrintToString(bytes.substr(i, 12));
        size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        Control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        continue;
      }
      const unsigned char lead = static_cast<unsigned char>(bytes[i]);
      const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      Put(bytes.substr(i, length));
      i += length;
    }
  }
  const Cell& At(int row, int col) const { return cells_[row][col]; }

 private:
  // A cell erased; erasing half of a wide character erases the other half too.
  void Blank(int col, long bg) {
    if (col < 0 || col >= kTextColumns) return;
    const bool rightHalf = cells_[row_][col].text.empty();
    const bool leftHalf = col + 1 < kTextColumns && cells_[row_][col + 1].text.empty();
    cells_[row_][col] = Cell{" ", pen_.fg, bg, false};
    if (rightHalf) Blank(col - 1, bg);
    if (leftHalf) Blank(col + 1, bg);
  }
  void Put(const std::string& text) {
    const int width = text == U(u8"○") ? unsureWidth_ : static_cast<unsigned char>(text[0]) >= 0xE3 ? 2 : 1;
    ASSERT_LE(col_ + width, kTextColumns) << "written past the right margin";
    // Writing over half of a wide character blanks its other half, as terminals do.
    for (int c = col_; c < col_ + width; ++c) Blank(c, pen_.bg);
    cells_[row_][col_] = Cell{text, pen_.fg, pen_.bg, pen_.underline};
    if (width == 2) cells_[row_][col_ + 1] = Cell{"", pen_.fg, pen_.bg, pen_.underline};
    col_ = std::min(col_ + width, kTextColumns - 1);
  }
  void Control(const std::string& parameters, char final) {
    std::vector<long> n;
    std::stringstream stream(parameters);
    for (std::string field; std::getline(stream, field, ';');) n.push_back(field.empty() ? 0 : std::stol(field));
    switch (final) {
      case 'H':
        row_ = static_cast<int>(n.at(0)) - 1;
        col_ = static_cast<int>(n.at(1)) - 1;
        return;
      case 'C':
        col_ = std::min<int>(col_ + static_cast<int>(n.empty() ? 1 : n[0]), kTextColumns - 1);
        return;
      case 'K':
        for (int c = col_; c < kTextColumns; ++c) Blank(c, pen_.bg);
        return;
      case 'X':
        for (int c = col_; c < col_ + n.at(0) && c < kTextColumns; ++c) Blank(c, pen_.bg);
        return;
      case 'm':
        for (size_t i = 0; i < n.size(); ++i) {
          if (n[i] == 0) pen_ = Cell{};
          else if (n[i] == 4) pen_.underline = true;
          else if (n[i] == 24) pen_.underline = false;
          else if (n[i] == 38 || n[i] == 48) {
            long value = n.at(i + 1) == 5 ? n.at(i + 2) : n.at(i + 2) << 16 | n.at(i + 3) << 8 | n.at(i + 4);
            i += n[i + 1] == 5 ? 2 : 4;
            (n[i - (n[i - 1] == 5 ? 2 : 4)] == 38 ? pen_.fg : pen_.bg) = value;
          }
        }
        return;
      default:
        FAIL() << "an unexpected sequence: " << parameters << final;
    }
  }
  int unsureWidth_;
  Cell cells_[kTextRows][kTextColumns];
  int row_ = 0, col_ = 0;
  Cell pen_;
};

// Pictures in random order and the painter's bytes through a terminal: the terminal shows each
// picture cell for cell (a blank's foreground aside), in 24-bit and 256 colours, whichever width
// the terminal gives the ambiguous characters.
TEST_F(TtyPictureTest, PainterBringsTheTerminalToEachPicture) {
  std::mt19937 random(17);
  const uint8_t attributes[] = {0xE1, 0x41, 0x81, 0xE5, 0xE9, 0x21};
  for (const bool trueColour : {true, false}) {
    for (const int unsureWidth : {1, 2}) {
      TermPainter painter(trueColour);
      FakeTerminal terminal(unsureWidth);
      for (int round = 0; round < 60; ++round) {
        // Runs of one attribute: of blanks, or of letters, kanji and ambiguous kanji with blanks.
        for (int index = 0; index < kTextRows * kTextColumns;) {
          const uint8_t attr = attributes[random() % std::size(attributes)];
          const bool blanks = random() % 2;
          for (int n = static_cast<int>(random() % 20); n >= 0 && index < kTextRows * kTextColumns; --n, ++index) {
            const int kind = blanks ? 0 : static_cast<int>(random() % 8);
            model_->text[index] = TextCell{static_cast<uint16_t>(kind < 4 ? ' ' : 'a' + kind), attr};
            if (kind >= 6 && index % kTextColumns < kTextColumns - 1) {
              PutKanji(index % kTextColumns + 1, index / kTextColumns + 1, kind == 6 ? "日" : "○");
              model_->text[index].attr = model_->text[index + 1].attr = attr;
              ++index;
            }
          }
        }
        // Rounds that change a little, as a key does (a bar of reverse cells moves, a few cells
        // change), between rounds that change much.
        for (int step = 0; step < (round % 2 ? 6 : 1); ++step) {
          if (step > 0) {
            const int row = static_cast<int>(random() % kTextRows), from = static_cast<int>(random() % 60);
            const int to = from + 10 + static_cast<int>(random() % 20);
            for (int col = from; col < to; ++col) model_->text[row * kTextColumns + col].attr ^= 0x04;
            model_->text[random() % (kTextRows * kTextColumns)].attr ^= 0x04;
          }
        Build();
        std::string out;
        painter.Paint(*picture_, out);
        terminal.Apply(out);
        for (int row = 0; row < kTextRows; ++row) {
          for (int col = 0; col < kTextColumns; ++col) {
            const TermCell& want = picture_->cells[row * kTextColumns + col];
            const FakeTerminal::Cell& got = terminal.At(row, col);
            const long bg = trueColour ? static_cast<long>(want.bg) : Nearest256Colour(want.bg);
            const long fg = trueColour ? static_cast<long>(want.fg) : Nearest256Colour(want.fg);
            const std::string where = std::string(trueColour ? "24-bit" : "256") + ", ambiguous width " +
                                      std::to_string(unsureWidth) + ", round " + std::to_string(round) + " row " + std::to_string(row + 1) +
                                      " column " + std::to_string(col + 1);
            if (want.width == CellWidth::kCovered) {
              const bool twoWide =
                  unsureWidth == 2 || picture_->cells[row * kTextColumns + col - 1].width == CellWidth::kWide;
              EXPECT_EQ(got.text, twoWide ? "" : " ") << where;
              continue;
            }
            ASSERT_EQ(got.text, want.text) << where;
            EXPECT_EQ(got.bg, bg) << where;
            EXPECT_EQ(got.underline, want.underline) << where;
            if (got.text != " ") {
              EXPECT_EQ(got.fg, fg) << where;
            }
          }
        }
        }
      }
    }
  }
}

// ---- input ----------------------------------------------------------------------------------

// Terminal bytes as the backend reads them: through the filter into libtermkey, the input then
// quiet (a lone ESC is the ESC key).
struct Keys {
  Keys() : termkey(OpenTermKey("xterm-256color")) {}
  ~Keys() {
    if (termkey) termkey_destroy(termkey);
  }
  std::vector<TtyInput> Read(const std::string& bytes) {
    std::string filtered;
    filter.Filter(bytes.data(), bytes.size(), filtered);
    filter.Flush(filtered);
    std::vector<TtyInput> inputs;
    TermKeyKey key{};
    size_t at = 0;
    while (at < filtered.size()) {
      const size_t pushed = termkey_push_bytes(termkey, filtered.data() + at, filtered.size() - at);
      if (pushed == 0 || pushed == static_cast<size_t>(-1)) break;
      at += pushed;
      while (termkey_getkey(termkey, &key) == TERMKEY_RES_KEY) inputs.push_back(TranslateTermKey(termkey, key));
    }
    EXPECT_EQ(at, filtered.size()) << "libtermkey took every byte the filter handed on";
    EXPECT_NE(termkey_getkey(termkey, &key), TERMKEY_RES_AGAIN) << "and waits for nothing more";
    return inputs;
  }
  TermKey* termkey;
  TermInputFilter filter;
};

TEST(TtyKeys, TerminalKeysBecomeTheKeysOfTheMapping) {
  Keys keys;
  ASSERT_NE(keys.termkey, nullptr);
  const struct {
    const char* bytes;
    KeyCode key;
    int flags;
  } cases[] = {
      {"\x1b", keys::kEsc, 0},           {"\r", keys::kReturn, 0},        {"\t", keys::kTab, 0},
      {"\x7f", keys::kBackspace, 0},     {"\x08", keys::kBackspace, 0},   {" ", keys::kSpace, 0},
      {"\x1b[3~", keys::kDel, 0},        {"\x1b[2~", keys::kIns, 0},      {"\x1b[A", keys::kUp, 0},
      {"\x1b[B", keys::kDown, 0},        {"\x1b[D", keys::kLeft, 0},      {"\x1b[C", keys::kRight, 0},
      {"\x1b[H", keys::kHome, 0},        {"\x1b[1~", keys::kHome, 0},     {"\x1b[F", keys::kHelp, 0},
      {"\x1b[4~", keys::kHelp, 0},       {"\x1b[6~", keys::kRollUp, 0},   {"\x1b[5~", keys::kRollDown, 0},
      {"\x1b[1;2D", keys::kLeft, kShiftFlag},
      {"\x1bOP", keys::kF1, 0},          {"\x1b[21~", 0x6B00, 0},          // F10
      {"\x1b[1;2P", keys::kShiftF1, kShiftFlag},  {"\x1b[15;5~", 0x9600, kCtrlFlag},  // CTRL+F5
      {"y", 0x1579, 0},                  {"Y", 0x1559, 0},                 {"=", 0x0B3D, 0},
      {"3", 0x0333, 0},                  {"\\", 0x0D5C, 0},               {"\xc2\xa5", 0x0D5C, 0},  // a yen sign
      {"\x19", keys::kCtrlY, kCtrlFlag}, {"\x0e", keys::kCtrlN, kCtrlFlag},
      {"\x1bOq", 0x4A31, 0},             {"\x1bOp", 0x4E30, 0},           {"\x1bOk", 0x492B, 0},  // keypad 1, 0, +
      {"\x1bOM", keys::kReturn, 0},
      {"\x1bq", 0x1071, kGrphFlag},      {"\xef\xbd\xb1", 0x03B1, 0},  // half-width A: the kana of key 3
      {"\x1bO", 0x184F, kGrphFlag},      // ALT+O (SHIFT+ALT+o in most terminals)
  };
  for (const auto& c : cases) {
    const std::vector<TtyInput> inputs = keys.Read(c.bytes);
    ASSERT_EQ(inputs.size(), 1u) << "bytes " << ::testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(inputs[0].kind, TtyInput::kKey) << ::testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(inputs[0].key, c.key) << std::hex << ::testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(inputs[0].flags, c.flags) << ::testing::PrintToString(std::string(c.bytes));
  }
}

TEST(TtyKeys, TextMouseAndPasteMarks) {
  Keys keys;
  std::vector<TtyInput> in = keys.Read(U(u8"日本") + "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<35;11;6M\x1b[<2;3;4M\x1b[200~\x1b[201~");
  ASSERT_EQ(in.size(), 8u);
  EXPECT_EQ(in[0].kind, TtyInput::kText);
  EXPECT_EQ(in[0].text, U(u8"日"));
  EXPECT_EQ(in[1].text, U(u8"本"));
  EXPECT_EQ(in[2].kind, TtyInput::kMouse);
  EXPECT_EQ(in[2].mouse, TERMKEY_MOUSE_PRESS);
  EXPECT_EQ(in[2].button, 1);
  EXPECT_EQ(in[2].col, 10);
  EXPECT_EQ(in[2].row, 5);
  EXPECT_EQ(in[3].mouse, TERMKEY_MOUSE_RELEASE);
  EXPECT_EQ(in[3].button, 1);
  EXPECT_EQ(in[4].mouse, TERMKEY_MOUSE_RELEASE) << "motion with no button down";
  EXPECT_EQ(in[4].button, 0);
  EXPECT_EQ(in[5].button, 3);
  EXPECT_EQ(in[5].row, 4);
  EXPECT_EQ(in[6].kind, TtyInput::kPasteStart);
  EXPECT_EQ(in[7].kind, TtyInput::kPasteEnd);
}

TEST(TtyKeys, FilterHandsOnWholeSequencesOnly) {
  const struct {
    const char* bytes;
    const char* passed;
  } cases[] = {
      {"a\x1b[A", "a\x1b[A"},                       // a key's sequence
      {"\x1b[<0;10;5M", "\x1b[<0;10;5M"},           // an SGR mouse report
      {"\x1b[\"F" "b", "b"},                           // an intermediate byte: libtermkey crashes on it
      {"\x9b" "1;2D", "\x1b[1;2D"},                    // an 8-bit CSI as ESC [
      {"\x1b[M !!c", "c"},                            // the old mouse report, its raw bytes too
      {"\x1b[98M" "c", "c"},                           // and its other forms
      {"\x1b\x1b[A", "\x1b[27u\x1b[A"},               // ESC, then a key: ESC in its unjoinable form
      {"\x1bx", "\x1bx"},                              // ALT+x
      {"\x1bOP", "\x1bOP"},                            // SS3
      {"\x1bPq\x1b\\" "a", "a"},                       // a device string (DCS) goes whole
      {"\x1b]0;x\x07" "b", "b"},                         // and an OSC to its BEL
      {"\x1b]0;x", ""},                                  // or to the quiet
      {"\x1b", "\x1b[27u"},                             // a lone ESC
      {"\xe3\x81\x82", "\xe3\x81\x82"},                 // a whole UTF-8 character
      {"\xe3\x81[A", "[A"},                            // a cut one goes, and joins nothing
      {"\x1b\x9f[A", ""},                              // ESC before an 8-bit APC: the string's
      {"\x1b[1;2\x01A", ""},                            // a control byte inside a sequence
      {"\x1b[?Z" "\x1b[?1;2c" "\x1b[>0;1c", ""},           // private markers: replies never asked for
      {"\x1b[~" "\x1b[;5~" "\x1b[1:2~" "\x1b[123456~" "\x1b[u", ""},  // forms libtermkey misreads
      {"\x1b[<0;1M" "\x1b[1;2;3A" "\x1b[9x", ""},         // a short mouse report, too many fields, no key
      {"\x1b[27~" "\x1b[027;5~" "\x1b[27;5;97~", ""},       // modifyOtherKeys: libtermkey reads past its fields
      {"\x1b[200~" "\x1b[15;2~" "\x1b[97;5u", "\x1b[200~\x1b[15;2~\x1b[97;5u"},
      // Control strings by every introducer and terminator go whole.
      {"\x9d" "0;q\x9c" "a", "a"},  {"\xc2\x9d" "0;q\xc2\x9c" "a", "a"},  {"\xc2\x90" "q\x1b\\" "a", "a"},
      {"\x1b_q\x07" "\x1b^q\x07" "\x1bXq\x07" "\x9fq\x07" "\x9eq\x07" "\x98q\x07" "a", "a"},
      {"\x1b]0;\xe3\x81\x9c\x07" "a", "a"},             // a title in UTF-8 with a 0x9C inside a character
      {"\x1b]0;q\x18" "a", "a"},  {"\x1bPq\x1a" "a", "a"},  // CAN and SUB cancel a string
      {"\x1b]0;q\x1b[A", "\x1b[A"},                     // ESC ends one and starts a sequence
      {"\x1b]0;q\x1b\x9c" "a", "a"},                      // ESC before an 8-bit ST is the ST's
      {"\xc2\x9b" "99;99X" "a", "a"},  {"\xc2\x9b" "1;2D", "\x1b[1;2D"},  // a CSI in UTF-8
      {"\x8fP", "\x1bOP"},                                // an 8-bit SS3
      {"\x85" "a\xc2\x8e" "b\x1b[1\x84" "c\x1b]0;q\x9a" "d", "abcd"},  // other C1s: nothing, and they end what was begun
      {"\x9c" "a\x1b[1\xc2\x9c" "b", "ab"},                // so does an ST outside a string (never ALT+\)
      {"\x1bO\xff" "a", "a"},  {"\x1bO\x01" "a", "a"},  {"\x1bO2P" "a", "a"},  // broken SS3s
      {"\x1bO", "\x1b[79;3u"},                           // ALT+O: ESC O alone
      {"\x1b[1\x1b[A", "\x1b[A"},  {"\x1b[1\x18" "a", "a"},  // ESC or CAN inside a sequence
      {"\xc0\xaf" "\xe0\x80\xaf" "\xed\xa0\x80" "\xf4\x90\x80\x80" "\xf5" "a", "a"},  // not UTF-8
      {"\x1b\xff" "a", "a"},                               // ESC with a bad byte goes with it
      {"\x1b\xe6\x97\xa5", "\x1b\xe6\x97\xa5"},          // ALT with a character
  };
  for (const auto& c : cases) {
    TermInputFilter filter;
    std::string out;
    filter.Filter(c.bytes, std::strlen(c.bytes), out);
    filter.Flush(out);
    EXPECT_EQ(out, c.passed) << ::testing::PrintToString(std::string(c.bytes));
  }
}

// A control string of any length goes whole, also when it comes in many reads with pauses
// between; one whose end never comes ends at the long quiet, and keys go on from there.
TEST(TtyKeys, ControlStringsAreDroppedWholeAcrossReads) {
  for (const std::string introducer : {"\x1b]0;", "\x1bP", "\x9d", "\xc2\x90"}) {
    TermInputFilter filter;
    std::string out;
    const std::string body(5000, 'q');
    filter.Filter(introducer.data(), introducer.size(), out);
    for (size_t at = 0; at < body.size(); at += 100) {
      filter.Filter(body.data() + at, 100, out);
      filter.Pause(out);
    }
    filter.Filter("\x1b", 1, out);
    filter.Pause(out);  // ESC of ESC \, its backslash in the next read
    filter.Filter("\\a", 2, out);
    filter.Filter(introducer.data(), introducer.size(), out);
    filter.Filter("q\xc2", 2, out);
    filter.Pause(out);  // and an ST in UTF-8 cut in two
    filter.Filter("\x9c" "b", 2, out);
    filter.Flush(out);
    EXPECT_EQ(out, "ab") << ::testing::PrintToString(introducer);
    EXPECT_FALSE(filter.InString());

    out.clear();
    filter.Filter(introducer.data(), introducer.size(), out);
    filter.Filter("qqq", 3, out);
    filter.Pause(out);
    EXPECT_TRUE(filter.InString());
    filter.Flush(out);
    filter.Filter("b", 1, out);
    EXPECT_EQ(out, "b") << "the string never ended: keys go on after the long quiet";
  }
}

TEST(TtyKeys, BytesNoTerminalShouldSendGiveNothingOrPlainKeys) {
  Keys keys;
  const struct {
    const char* bytes;
    size_t keys;  // keys given, the plain 'a' after the bad bytes among them
  } cases[] = {
      {"\xff" "a", 1},         {"\xc3(" "a", 2},        {"\xe3\x81" "a", 1},  // invalid UTF-8
      {"\x1b[99;99X" "a", 1},  {"\x1b[123~" "a", 1},    {"\x1b[?1;2c" "a", 1},  // unknown sequences, a reply
      {"\x1b[24~" "a", 1},     {"\x1b[1;5Z" "a", 2},    {"\x01\x1f" "a", 3},  // F12, CTRL+SHIFT+TAB, CTRL+A and CTRL+_
  };
  for (const auto& c : cases) {
    size_t plain = 0;
    for (const TtyInput& input : keys.Read(c.bytes)) {
      EXPECT_NE(input.kind, TtyInput::kText) << ::testing::PrintToString(std::string(c.bytes));
      if (input.kind == TtyInput::kKey) ++plain;
    }
    EXPECT_EQ(plain, c.keys) << ::testing::PrintToString(std::string(c.bytes));
  }
  // A long stream of noise: every key it gives is one of the PC-98's, every text valid UTF-8
  // with a Shift-JIS form or dropped later, and it ends.
  std::mt19937 random(13);
  std::string noise;
  for (int i = 0; i < 10000; ++i) noise += static_cast<char>(random() % 3 == 0 ? 0x1B : random() & 0xFF);
  size_t count = 0;
  for (const TtyInput& input : keys.Read(noise)) {
    ++count;
    if (input.kind == TtyInput::kText) {
      EXPECT_FALSE(SjisToUtf8(Utf8ToSjis(input.text)).empty());
    }
  }
  EXPECT_GT(count, 0u);
}

}  // namespace
}  // namespace qxm
