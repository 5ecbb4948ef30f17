/*
 * Exercises an Animator's named parameters: what the getters return before and after a set, and
 * which sets are announced to listeners. The fixture builds a one-node scene and registers a
 * single listener that appends each announced name to a shared list, so a test can compare both
 * the names and their order. A test that sets up a state first has to clear that list before the
 * part it measures.
 */
#include "platform/anim/Animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"

namespace SnapOpen::engine {
namespace {

class AnimatorTest : public ::testing::Test {
 protected:
  // Members initialise in declaration order, and the three references below reach into the engine,
  // so it has to stay first.
  Engine engine;
  Scene& scene = engine.scenes().CreateScene("anim");
  Node& node = scene.CreateNode("model");
  Animator& animator = node.AddComponent<Animator>();
  std::vector<std::string> heard;

  void SetUp() override {
    animator.parameterChanged.AddListener([this](const std::string& name) { heard.push_back(name); });
  }
};

TEST_F(AnimatorTest, UnsetParametersReadAsDefaults) {
  EXPECT_FALSE(animator.GetBool("isPopped"));
  EXPECT_EQ(animator.GetFloat("speed"), 0.f);
  EXPECT_FALSE(animator.GetTrigger("hop"));
  EXPECT_FALSE(animator.HasParameter("isPopped"));
}

TEST_F(AnimatorTest, AnnouncesOnlyRealChanges) {
  animator.SetBool("isPopped", false);  // already the default
  animator.SetBool("isPopped", true);
  animator.SetBool("isPopped", true);
  animator.SetFloat("speed", 2.5f);
  animator.SetFloat("speed", 2.5f);
  animator.SetBool("isPopped", false);

  // Six sets leave three names: false over the unset default, the second true and the second 2.5
  // change nothing.
  EXPECT_EQ(heard, (std::vector<std::string>{"isPopped", "speed", "isPopped"}));
  EXPECT_FALSE(animator.GetBool("isPopped"));
  EXPECT_EQ(animator.GetFloat("speed"), 2.5f);
  // Holding the default value again does not unset a parameter.
  EXPECT_TRUE(animator.HasParameter("isPopped"));
}

TEST_F(AnimatorTest, ListenerSeesTheNewValue) {
  bool seen = false;
  // Reads back through the getter, so this fails if the announcement goes out before the value is
  // stored.
  animator.parameterChanged.AddListener([&](const std::string&) { seen = animator.GetBool("isPopped"); });
  animator.SetBool("isPopped", true);
  EXPECT_TRUE(seen);
}

TEST_F(AnimatorTest, TriggerStaysUntilConsumedAndClearsSilently) {
  animator.SetTrigger("hop");
  EXPECT_TRUE(animator.GetTrigger("hop"));
  EXPECT_TRUE(animator.ConsumeTrigger("hop"));
  EXPECT_FALSE(animator.ConsumeTrigger("hop"));
  animator.SetTrigger("hop");
  animator.ResetTrigger("hop");
  EXPECT_FALSE(animator.GetTrigger("hop"));
  // One entry for each SetTrigger; consuming and resetting add none.
  EXPECT_EQ(heard, (std::vector<std::string>{"hop", "hop"}));
}

// Disabled and inactive animators keep values quietly and catch listeners up when they
// run again, announcing only what ended up different.
TEST_F(AnimatorTest, StoppedAnimatorCatchesUpWhenItRunsAgain) {
  struct Case {
    const char* how;
    void (*stop)(Node&, Animator&);
    void (*start)(Node&, Animator&);
  };
  const Case cases[] = {
      {"disabled", [](Node&, Animator& a) { a.SetEnabled(false); }, [](Node&, Animator& a) { a.SetEnabled(true); }},
      {"inactive node", [](Node& n, Animator&) { n.SetActive(false); }, [](Node& n, Animator&) { n.SetActive(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    heard.clear();
    // The first case leaves isPopped true, so both values go back to their defaults while the
    // animator runs, and the clear below drops that announcement.
    animator.SetBool("isPopped", false);
    animator.SetFloat("speed", 0.f);
    heard.clear();

    c.stop(node, animator);
    animator.SetBool("isPopped", true);
    animator.SetFloat("speed", 1.f);
    animator.SetFloat("speed", 0.f);  // back where listeners last saw it
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(animator.GetBool("isPopped"));

    c.start(node, animator);
    // isPopped went from false to true, while speed went 0, 1, 0 and so has nothing to report.
    EXPECT_EQ(heard, std::vector<std::string>{"isPopped"});
  }
}

}  // namespace
}  // namespace SnapOpen::engine
