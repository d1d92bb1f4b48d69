// Text fields: a tap gives one the keyboard, typing edits it (UTF-8, backspace, a length limit), the
// game sees no key presses meanwhile, and Enter or a tap elsewhere takes the keyboard away.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/reflect.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rd {
namespace {

// Checks text entry at two levels. The first test calls type on a bare UiInputField, with no
// runtime or focus; the others send taps, text and keys through a Runtime's input and run a frame
// after each. KeyProbe stands in for the game and counts presses of C, showing when the focused
// field keeps keys from it.
constexpr float kFrame = 1.0f / 60.0f;

TEST(UiInputFieldTyping, EditsTheTextByCharactersWithinTheLimit) {
  struct Case {
    const char* what;
    std::string start;
    std::string typed;
    int maxLength;
    std::string expected;
  };
  // A maxLength of 0 means no limit. In the limit case the two accented letters take four bytes
  // but count as two characters, so a limit of 3 leaves room for just the "a". Some literals are
  // split because a hex escape would otherwise swallow a following "a" or "b" as another digit.
  const Case cases[] = {
      {"appends", "Ab", "cd", 0, "Abcd"},
      {"backspace erases one character", "Abc", "\b\bX", 0, "AX"},
      {"backspace erases a whole UTF-8 character", "Zo\xc3\xab", "\b", 0, "Zo"},
      {"backspace on empty text", "", "\b\ba", 0, "a"},
      {"stops at the limit, counted in characters", "\xc3\xa9\xc3\xa9", "abc", 3,
       "\xc3\xa9\xc3\xa9"
       "a"},
      {"room again after a backspace", "abc", "\bd", 3, "abd"},
      {"control characters are dropped", "a",
       "\t\x01"
       "b\n",
       0, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiInputField field;
    field.text = c.start;
    field.maxLength = c.maxLength;
    field.type(c.typed);
    EXPECT_EQ(field.text, c.expected);
  }
}

// Counts the key presses the game sees.
struct KeyProbe : Behaviour {
  int keys = 0;
  void onFrame() override { keys += input().keyPressed(Key::C); }
  static void describe(TypeBuilder<KeyProbe>&) {}
};
RD_COMPONENT(KeyProbe)

struct FieldWorld : ::testing::Test {
  // Must stay the first member: the initializers of ui and probe below already use the runtime.
  Runtime rt;
  UiSystem* ui = rt.facility<UiSystem>();
  UiInputField* field;
  KeyProbe* probe = rt.createObject("Probe")->add<KeyProbe>();
  FieldWorld() {
    rt.setScreenSize({540, 960});
    Object* canvas = rt.createObject("Canvas");
    canvas->add<Canvas>();
    Object* o = rt.createObject("Field", canvas);
    o->add<UiRect>()->size = {600, 120};
    field = o->add<UiInputField>();
    field->maxLength = 12;
    rt.frame(kFrame);
  }
  void tap(Vec2 p) {
    rt.input().pointerDown(p);
    rt.input().pointerUp(p);
    rt.frame(kFrame);
  }
  // Text and key arrive in the same frame, as when a real key press yields both a character and a
  // key event.
  void type(const char* text, Key key = Key::None) {
    rt.input().textTyped(text);
    if (key != Key::None) rt.input().keyDown(key);
    rt.frame(kFrame);
  }
};

TEST_F(FieldWorld, ATapGivesTheKeyboardAndTheGameSeesNoKeysWhileTyping) {
  type("lost");
  EXPECT_EQ(field->text, "") << "typing reaches no field before a tap";
  tap({270, 480});
  ASSERT_EQ(ui->focusedField(), field);
  EXPECT_EQ(ui->fieldAt({270, 480}), field);
  type("Marc", Key::C);
  EXPECT_EQ(field->text, "Marc");
  EXPECT_EQ(probe->keys, 0) << "the C typed into the field is no development key";
  type("\bo");
  EXPECT_EQ(field->text, "Maro");
  type("", Key::Enter);
  EXPECT_EQ(ui->focusedField(), nullptr) << "Enter ends the entry";
  type("x", Key::C);
  EXPECT_EQ(field->text, "Maro");
  // The same key now counts once, which also proves that the zero above came from the focus and
  // not from a deaf probe.
  EXPECT_EQ(probe->keys, 1) << "keys reach the game again";
}

TEST_F(FieldWorld, ATapElsewhereOrHidingTheFieldTakesTheKeyboardAway) {
  tap({270, 480});
  tap({270, 100});
  EXPECT_EQ(ui->focusedField(), nullptr);
  tap({270, 480});
  // The newline ends the entry without being stored, so the text is just "A".
  type("A\n");
  EXPECT_EQ(field->text, "A");
  EXPECT_EQ(ui->focusedField(), nullptr) << "a typed newline ends the entry too";
  tap({270, 480});
  // Hidden while it still has the keyboard; by the end of the next frame the focus is gone and the
  // "B" has not been added.
  field->object().setActive(false);
  type("B");
  EXPECT_EQ(ui->focusedField(), nullptr);
  EXPECT_EQ(field->text, "A");
}

}  // namespace
}  // namespace rd
