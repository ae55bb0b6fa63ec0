// Destruction that handlers nest inside other destruction: a child still finishing its own end
// when its parent is deleted, and windows made while the Application itself ends.
#include <gtest/gtest.h>

#include "headless_fixture.h"

using namespace corvana;
using namespace corvana::testing;

TEST_F(HeadlessTest, AChildFinishingItsEndForgetsAParentDeletedMeanwhile) {
  // form > A > X. X's end makes a late child Y of A, which A's end must destroy after A is already
  // dead; Y's end deletes the form while A is still listed among the form's children.
  std::unique_ptr<Window> form = MakeForm();
  std::unique_ptr<Window> a = MakeChild(*form, Rect::FromSize(10, 10, 100, 100));
  std::unique_ptr<Window> x = MakeChild(*a, Rect::FromSize(5, 5, 20, 20));
  std::unique_ptr<Window> y;
  const Window* parent_of_a_after_deletion = a.get();
  bool a_alive_when_form_deleted = true;
  x->SetHandler([&](Message& msg) {
    if (msg.number == WM_DESTROY && !y) {
      y = MakeChild(*a, Rect::FromSize(30, 30, 20, 20));
      y->SetHandler([&](Message& inner) {
        if (inner.number == WM_DESTROY && form) {
          a_alive_when_form_deleted = a->IsAlive();
          form.reset();
          parent_of_a_after_deletion = a->Parent();
        }
        return y->Default(inner);
      });
    }
    return x->Default(msg);
  });

  a->Destroy();

  ASSERT_TRUE(y);
  EXPECT_FALSE(a_alive_when_form_deleted);
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(parent_of_a_after_deletion, nullptr);
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_TRUE(a->Children().empty());
  for (const Window* w : {a.get(), x.get(), y.get()}) EXPECT_FALSE(w->IsAlive());
  EXPECT_TRUE(app.TopLevelWindows().empty());
}

TEST(ApplicationEnd, DestroysTopLevelWindowsMadeWhileItEnds) {
  HeadlessBackend* desktop = nullptr;
  std::unique_ptr<Window> first, second, late;
  {
    Application app(MakeHeadless(&desktop));
    const WindowOptions options{.kind = WindowKind::TopLevel, .bounds = Rect::FromSize(0, 0, 50, 50), .visible = true};
    first = std::make_unique<Window>(app, options);
    second = std::make_unique<Window>(app, options);
    // The top window ends first; while it does, its handler makes another one above the rest.
    second->SetHandler([&](Message& msg) {
      if (msg.number == WM_DESTROY && !late) late = std::make_unique<Window>(app, options);
      return second->Default(msg);
    });
  }
  ASSERT_TRUE(late);
  for (const Window* w : {first.get(), second.get(), late.get()}) EXPECT_FALSE(w->IsAlive());
}
