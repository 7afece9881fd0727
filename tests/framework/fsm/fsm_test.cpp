/*
 * Drives state machines over a plain Door struct and checks them through the log that the state
 * hooks append to it. The shared Logged base writes a line for init, enter, leave and destroy,
 * while Closed and Open decide in OnUpdate when to switch to each other. DoorStates builds a fresh
 * pair of states for a machine, since the machine takes the objects over. The first test compares
 * the whole log, which fixes the order of the hook calls as well as their number. The later tests
 * cover misuse errors, typed data slots, shutdown from inside a hook, and a manager that owns
 * machines by name.
 */
#include "framework/fsm/fsm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/fsm/fsm_manager.h"

namespace framework {
namespace {

// Owner that records every hook call.
struct Door {
  std::vector<std::string> log;
  // Closed polls this in OnUpdate and does not reset it, so the test has to clear it itself.
  bool pushed = false;
};

class Closed;
// Closed names Open in its OnUpdate before Open is defined, so this declaration has to come first.
class Open;

template <class Self>
class Logged : public FsmState<Door> {
 protected:
  // Resolved at run time, so the shared hooks below log the name of the concrete state.
  virtual const char* Tag() const = 0;
  void OnInit(Fsm<Door>& fsm) override { fsm.Owner().log.push_back(std::string("init ") + Tag()); }
  void OnEnter(Fsm<Door>& fsm) override { fsm.Owner().log.push_back(std::string("enter ") + Tag()); }
  // The suffix lets the expected log tell a leave caused by shutdown from one caused by a state
  // change.
  void OnLeave(Fsm<Door>& fsm, bool isShutdown) override {
    fsm.Owner().log.push_back(std::string("leave ") + Tag() + (isShutdown ? " (shutdown)" : ""));
  }
  void OnDestroy(Fsm<Door>& fsm) override { fsm.Owner().log.push_back(std::string("destroy ") + Tag()); }
};

class Closed final : public Logged<Closed> {
 protected:
  const char* Tag() const override { return "closed"; }
  void OnUpdate(Fsm<Door>& fsm, float, float) override {
    if (fsm.Owner().pushed) {
      // The change happens inside this call: "leave closed" and "enter open" are logged before
      // "after change".
      ChangeState<Open>(fsm);
      fsm.Owner().log.push_back("after change");  // the rest of the hook still runs
    }
  }
};

class Open final : public Logged<Open> {
 protected:
  const char* Tag() const override { return "open"; }
  void OnUpdate(Fsm<Door>& fsm, float, float) override {
    // The time counts from the last change and already includes the current update. With two
    // updates of 0.6 it reads 0.6 and then 1.2, so the second one closes the door.
    if (fsm.CurrentStateTime() >= 1.0F) ChangeState<Closed>(fsm);
  }
};

// Left out of DoorStates on purpose, so tests can ask a machine for a state it does not have.
class Unused final : public FsmState<Door> {};

std::vector<std::unique_ptr<FsmState<Door>>> DoorStates() {
  // Filled with push_back because an initializer list would have to copy its elements, and
  // unique_ptr cannot be copied. The order here is also the order of the init and destroy lines.
  std::vector<std::unique_ptr<FsmState<Door>>> states;
  states.push_back(std::make_unique<Closed>());
  states.push_back(std::make_unique<Open>());
  return states;
}

TEST(FsmTest, StatesChangeFromInsideTheirHooks) {
  Door door;
  {
    // The enclosing block destroys the machine before the log is compared, so a hook called again
    // by the destructor after Shutdown would show up as an extra line.
    Fsm<Door> fsm("Door", door, DoorStates());
    EXPECT_FALSE(fsm.IsRunning());
    fsm.Start<Closed>();
    fsm.Update(0.5F, 0.5F);
    EXPECT_TRUE(fsm.GetState<Closed>() == fsm.CurrentState());

    door.pushed = true;
    fsm.Update(0.5F, 0.5F);
    EXPECT_EQ(fsm.CurrentState(), fsm.GetState<Open>());
    EXPECT_EQ(fsm.CurrentStateTime(), 0.0F);  // reset by the change
    door.pushed = false;
    fsm.Update(0.6F, 0.6F);
    fsm.Update(0.6F, 0.6F);  // 1.2 s open: back to closed
    EXPECT_EQ(fsm.CurrentStateName(), "framework::(anonymous namespace)::Closed");
    fsm.Shutdown();
    EXPECT_FALSE(fsm.IsRunning());
    EXPECT_TRUE(fsm.IsDestroyed());
    fsm.Update(1.0F, 1.0F);  // does nothing
  }
  EXPECT_EQ(door.log, (std::vector<std::string>{"init closed", "init open", "enter closed", "leave closed",
                                                "enter open", "after change", "leave open", "enter closed",
                                                "leave closed (shutdown)", "destroy closed", "destroy open"}));
}

TEST(FsmTest, MisuseThrowsNamingTheMachine) {
  Door door;
  EXPECT_THROW(Fsm<Door>("Empty", door, {}), FrameworkException);
  auto twice = DoorStates();
  // A different object of a type already in the list: states are told apart by type, not by
  // address.
  twice.push_back(std::make_unique<Open>());
  try {
    Fsm<Door> fsm("Twice", door, std::move(twice));
    FAIL();
  } catch (const FrameworkException& e) {
    EXPECT_STREQ(e.what(), "Fsm 'Twice' has state 'framework::(anonymous namespace)::Open' more than once.");
  }
  Fsm<Door> fsm("Door", door, DoorStates());
  EXPECT_THROW(fsm.ChangeState<Open>(), FrameworkException);  // not started
  try {
    fsm.Start<Unused>();
    FAIL();
  } catch (const FrameworkException& e) {
    EXPECT_STREQ(e.what(), "Fsm 'Door' has no state 'framework::(anonymous namespace)::Unused'.");
  }
  fsm.Start<Closed>();
  // A second Start throws even when it names the state that is already current.
  EXPECT_THROW(fsm.Start<Closed>(), FrameworkException);
  EXPECT_FALSE(fsm.HasState<Unused>());
  // Looking up an absent state gives null, whereas starting it throws.
  EXPECT_EQ(fsm.GetState<Unused>(), nullptr);
}

TEST(FsmTest, DataSlotsAreTyped) {
  Door door;
  Fsm<Door> fsm("Door", door, DoorStates());
  fsm.SetData("Count", 3);
  ASSERT_NE(fsm.GetData<int>("Count"), nullptr);
  EXPECT_EQ(*fsm.GetData<int>("Count"), 3);
  EXPECT_EQ(fsm.GetData<std::string>("Count"), nullptr);  // another type
  EXPECT_EQ(fsm.GetData<int>("Missing"), nullptr);
  EXPECT_TRUE(fsm.RemoveData("Count"));
  EXPECT_FALSE(fsm.HasData("Count"));
}

// A state that shuts its own machine down while running.
class SelfShutdown final : public FsmState<Door> {
 protected:
  void OnUpdate(Fsm<Door>& fsm, float, float) override {
    fsm.Shutdown();
    fsm.Owner().log.push_back("still here");  // the state object must outlive the call
  }
};

TEST(FsmTest, ShutdownFromInsideAStateIsSafe) {
  Door door;
  std::vector<std::unique_ptr<FsmState<Door>>> states;
  states.push_back(std::make_unique<SelfShutdown>());
  Fsm<Door> fsm("Door", door, std::move(states));
  fsm.Start<SelfShutdown>();
  fsm.Update(0, 0);
  EXPECT_TRUE(fsm.IsDestroyed());
  // SelfShutdown overrides only OnUpdate, so its leave and destroy hooks add no lines.
  EXPECT_EQ(door.log, std::vector<std::string>{"still here"});
}

TEST(FsmManagerTest, OwnsAndDrivesNamedMachines) {
  Door a;
  Door b;
  FsmManager manager;
  manager.CreateFsm("A", a, DoorStates()).Start<Closed>();
  manager.CreateFsm("B", b, DoorStates()).Start<Closed>();
  EXPECT_THROW(manager.CreateFsm("A", a, DoorStates()), FrameworkException);
  EXPECT_EQ(manager.Count(), 2);
  // Only A's door is pushed, so one manager update has to open A and leave B closed.
  a.pushed = true;
  manager.Update(0.1F, 0.1F);
  EXPECT_EQ(manager.GetFsm("A")->CurrentStateName(), "framework::(anonymous namespace)::Open");
  EXPECT_EQ(manager.GetFsm("B")->CurrentStateName(), "framework::(anonymous namespace)::Closed");
  EXPECT_TRUE(manager.DestroyFsm("A"));
  EXPECT_FALSE(manager.HasFsm("A"));
  EXPECT_FALSE(manager.DestroyFsm("A"));
  // States are destroyed in the order they were added, so Open comes last whichever state was
  // current. B below ends the same way although it was still closed.
  EXPECT_EQ(a.log.back(), "destroy open");
  manager.Shutdown();
  EXPECT_EQ(manager.Count(), 0);
  EXPECT_EQ(b.log.back(), "destroy open");
}

}  // namespace
}  // namespace framework
