// The input field against a model that edits whole characters: random keys on small fields,
// where a full text and double-byte characters meet most often. Second bytes in the first-byte
// range (亜 0x88 0x9F, も 0x82 0xE0) make a byte scan pair the wrong bytes when it is misled.
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "machine/keyboard.h"
#include "machine/model.h"
#include "machine/text_screen.h"
#include "ui/input_field.h"
#include "ui_test_support.h"

namespace qxm::test {
namespace {

constexpr KeyCode kLeft = 0x3B00, kRight = 0x3C00, kBs = 0x0E08, kDel = 0x3900, kCtrlA = 0x1D01,
                  kCtrlF = 0x2006, kReturn = 0x1C0D;
constexpr int kCol = 3, kRow = 11;

const std::vector<std::string> kCharacters = {"a", "b", "ｱ", "あ", "亜", "も"};
const KeyCode kMoves[] = {kLeft, kRight, kBs, kDel, kCtrlA, kCtrlF};

bool IsFirstByte(char c) { return IsLeadByte(static_cast<unsigned char>(c)); }

// The text as characters; empty when it holds a half character or a byte pair no one typed.
bool Split(const std::string& text, std::vector<std::string>& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const size_t n = IsFirstByte(text[i]) ? 2 : 1;
    if (i + n > text.size()) return false;
    out.push_back(text.substr(i, n));
    bool known = false;
    for (const std::string& c : kCharacters) known = known || c == out.back();
    if (!known) return false;
    i += n;
  }
  return true;
}

std::string Hex(const std::string& bytes) {
  std::ostringstream out;
  for (unsigned char c : bytes) out << std::hex << static_cast<int>(c) << ' ';
  return out.str();
}

// Insert mode over whole characters: a character goes in at the cursor, characters drop off the
// end until the text fits, and after every key a cursor standing at or past the room comes back
// onto the last character. A cursor already there when a character comes types nothing.
struct CharacterModel {
  std::vector<std::string> chars;
  int cursor = 0;  // in characters
  int room = 0;

  int Bytes(int count) const {
    int n = 0;
    for (int i = 0; i < count; ++i) n += static_cast<int>(chars[i].size());
    return n;
  }
  std::string Text() const {
    std::string out;
    for (const std::string& c : chars) out += c;
    return out;
  }
  void Normalise() {
    if (!chars.empty() && Bytes(cursor) >= room) cursor = static_cast<int>(chars.size()) - 1;
  }
  void Type(const std::string& c) {
    if (Bytes(cursor) < room) {
      chars.insert(chars.begin() + cursor, c);
      ++cursor;
      while (Bytes(static_cast<int>(chars.size())) > room) chars.pop_back();
      cursor = std::min(cursor, static_cast<int>(chars.size()));
    }
    Normalise();
  }
  void Move(KeyCode key) {
    const int count = static_cast<int>(chars.size());
    if (key == kLeft && cursor > 0) --cursor;
    if (key == kRight && cursor < count) ++cursor;
    if (key == kBs && cursor > 0) chars.erase(chars.begin() + --cursor);
    if (key == kDel && cursor < count) chars.erase(chars.begin() + cursor);
    if (key == kCtrlA) cursor = 0;
    if (key == kCtrlF) cursor = count;
    Normalise();
  }
};

class InputFieldModel : public UiTest {};

TEST_F(InputFieldModel, RandomEditsKeepWholeCharacters) {
  std::mt19937 random(20260102);
  for (int run = 0; run < 3000 && !HasFailure(); ++run) {
    ResetKeyboardModel();
    InstallKeyCodes();
    CharacterModel model;
    model.room = 1 + static_cast<int>(random() % 7);
    const bool overwrite = random() % 3 == 0;
    std::string text;
    while (random() % 4 != 0) {
      const std::string& c = kCharacters[random() % kCharacters.size()];
      if (static_cast<int>(text.size() + c.size()) > model.room) break;
      text += c;
      model.chars.push_back(c);
    }
    const int start = static_cast<int>(random() % (text.size() + 1));
    while (model.cursor < static_cast<int>(model.chars.size()) && model.Bytes(model.cursor + 1) <= start)
      ++model.cursor;

    std::vector<char> buffer(model.room + 1, '\0');
    std::copy(text.begin(), text.end(), buffer.begin());
    std::string log = "room " + std::to_string(model.room) + (overwrite ? " overwrite" : " insert") +
                      ", text " + Hex(text) + ", cursor " + std::to_string(start) + "\n";

    // Each step first checks the screen and buffer the previous key left, then sends a key.
    auto check = [&] {
      const std::string now(buffer.data());
      const int cursor = Screen.cursorCol - kCol;
      log += "  -> " + Hex(now) + "cursor " + std::to_string(cursor) + "\n";
      std::vector<std::string> chars;
      ASSERT_TRUE(Split(now, chars)) << "half or mixed character\n" << log;
      ASSERT_LE(static_cast<int>(now.size()), model.room) << log;
      int boundary = 0;
      while (boundary < cursor && boundary < static_cast<int>(now.size())) boundary += IsFirstByte(now[boundary]) ? 2 : 1;
      ASSERT_EQ(boundary, cursor) << "cursor inside a character or past the end\n" << log;
      if (!overwrite) {
        ASSERT_EQ(Hex(now), Hex(model.Text())) << log;
        ASSERT_EQ(cursor, model.Bytes(model.cursor)) << log;
      }
    };
    const int keys = 1 + static_cast<int>(random() % 12);
    for (int k = 0; k < keys; ++k) {
      if (random() % 2 == 0) {
        const std::string c = kCharacters[random() % kCharacters.size()];
        backend.Then([&, c] {
          check();
          log += "type " + Hex(c) + "\n";
          model.Type(c);
          PostTextBytes(c);
        });
      } else {
        const KeyCode key = kMoves[random() % std::size(kMoves)];
        backend.Then([&, key] {
          check();
          log += "key " + std::to_string(key) + "\n";
          model.Move(key);
          PostKey(key);
        });
      }
    }
    backend.Then([&] {
      check();
      PostKey(kReturn);
    });
    EXPECT_EQ(EditLine(kCol, kRow, buffer.data(), model.room + 1, start, overwrite ? 1 : 0), 1) << log;
  }
}

}  // namespace
}  // namespace qxm::test
