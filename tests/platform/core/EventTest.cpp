#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include "platform/core/EngineFixture.h"

namespace SnapOpen::engine {
namespace {

using testing::EngineTest;
using testing::Log;

// An object with a lifetime token it can lose, as a destroyed component does, while
// keeping its address, as a new object in the same memory would.
struct Target {
  Log* log;
  std::string name;
  std::shared_ptr<int> alive = std::make_shared<int>(0);
  std::weak_ptr<int> lifetimeToken() const { return alive; }
  void Hit(int v) { log->push_back(name + std::to_string(v)); }
  void Other(int v) { log->push_back(name + "other" + std::to_string(v)); }
};

TEST(EventTest, ListenersChangedDuringARaise) {
  Event<int> event;
  Log log;
  ListenerKey a, b, c;
  ListenerKey late{};
  a = event.AddListener([&](int v) {
    log.push_back("a" + std::to_string(v));
    event.RemoveListener(a);  // removes itself
    event.RemoveListener(b);  // and one not yet called
    late = event.AddListener([&](int w) { log.push_back("late" + std::to_string(w)); });
  });
  b = event.AddListener([&](int v) { log.push_back("b" + std::to_string(v)); });
  c = event.AddListener([&](int v) { log.push_back("c" + std::to_string(v)); });

  event.Invoke(1);
  EXPECT_EQ(log, (Log{"a1", "c1"}));
  event.Invoke(2);
  EXPECT_EQ(log, (Log{"a1", "c1", "c2", "late2"}));
  EXPECT_EQ(event.listenerCount(), 2u);

  event.AddListener([&](int) { event.RemoveAllListeners(); });
  event.AddListener([&](int v) { log.push_back("never" + std::to_string(v)); });
  log.clear();
  event.Invoke(3);
  EXPECT_EQ(log, (Log{"c3", "late3"}));
  EXPECT_EQ(event.listenerCount(), 0u);
}

TEST(EventTest, MemberListenersAreRemovedByObjectAndMethod) {
  Log log;
  Target x{&log, "x"}, y{&log, "y"};
  Event<int> event;
  event.AddListener(&x, &Target::Hit);
  event.AddListener(&x, &Target::Other);
  event.AddListener(&y, &Target::Hit);
  event.RemoveListener(&x, &Target::Hit);
  event.RemoveListener(&y, &Target::Other);  // never added: nothing happens
  event.Invoke(1);
  EXPECT_EQ(log, (Log{"xother1", "y1"}));
}

TEST(EventTest, ListenersOfDeadObjectsAreDropped) {
  Log log;
  Target x{&log, "x"};
  Event<int> event;
  event.AddListener(&x, &Target::Hit);
  x.alive.reset();
  EXPECT_EQ(event.listenerCount(), 0u);
  event.Invoke(1);
  EXPECT_TRUE(log.empty());

  // The same address comes back as a new object: removing its listener must remove the
  // live one, not the stale one left behind.
  x.alive = std::make_shared<int>(0);
  event.AddListener(&x, &Target::Hit);
  event.RemoveListener(&x, &Target::Hit);
  event.Invoke(2);
  EXPECT_TRUE(log.empty()) << log.front();
}

class ListenerProbe : public Component {
 public:
  explicit ListenerProbe(int* hits) : hits_(hits) {}
  void OnHit() { ++*hits_; }

 private:
  int* hits_;
};

TEST_F(EngineTest, ListenerOnADestroyedComponentIsDropped) {
  Event<> event;
  int hits = 0;
  Node& node = scene.CreateNode("listener");
  auto& c = node.AddComponent<ListenerProbe>(&hits);
  event.AddListener(&c, &ListenerProbe::OnHit);
  event.Invoke();
  node.Destroy();
  engine.Step(kFrame);
  event.Invoke();  // ASan reports a call into the freed component
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(event.listenerCount(), 0u);
}

}  // namespace
}  // namespace SnapOpen::engine
