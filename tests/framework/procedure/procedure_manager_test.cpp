/*
 * Runs a small start-up chain, launch to splash to lua, through a ProcedureManager. Each procedure
 * moves on from its own OnUpdate with ChangeState, and the splash waits for the "Ready" value
 * stored on the shared owner. The hooks write to one global log, which the test compares at the
 * end to check their order.
 */
#include "framework/procedure/procedure_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace framework {
namespace {

// Global because the procedures get no reference to the test; the test clears it before use.
std::vector<std::string> g_Log;

// Declared early because each procedure names its successor, which is defined further down.
class ProcedureSplash;
class ProcedureLua;

// Lasts exactly one frame, like the game's launch step.
class ProcedureLaunch final : public ProcedureBase {
 protected:
  void OnInit(ProcedureOwner&) override { g_Log.push_back("init launch"); }
  void OnEnter(ProcedureOwner& owner) override {
    g_Log.push_back("enter launch");
    // Stored before the splash can run, because the splash dereferences the result of GetData
    // without checking it.
    owner.SetData("Ready", false);
  }
  void OnUpdate(ProcedureOwner& owner, float, float) override { ChangeState<ProcedureSplash>(owner); }
};

// Waits until its data flag is set.
class ProcedureSplash final : public ProcedureBase {
 protected:
  void OnEnter(ProcedureOwner&) override { g_Log.push_back("enter splash"); }
  void OnUpdate(ProcedureOwner& owner, float, float) override {
    if (*owner.GetData<bool>("Ready")) ChangeState<ProcedureLua>(owner);
  }
  void OnLeave(ProcedureOwner&, bool) override { g_Log.push_back("leave splash"); }
};

// Final state: stays until shutdown.
class ProcedureLua final : public ProcedureBase {
 public:
  int updates = 0;

 protected:
  void OnEnter(ProcedureOwner&) override { g_Log.push_back("enter lua"); }
  void OnUpdate(ProcedureOwner&, float, float) override { ++updates; }
  void OnLeave(ProcedureOwner&, bool isShutdown) override {
    g_Log.push_back(isShutdown ? "leave lua (shutdown)" : "leave lua");
  }
  void OnDestroy(ProcedureOwner&) override { g_Log.push_back("destroy lua"); }
};

TEST(ProcedureManagerTest, RunsTheStartUpChain) {
  g_Log.clear();
  ProcedureManager procedures;
  EXPECT_EQ(procedures.CurrentProcedure(), nullptr);
  EXPECT_THROW(procedures.StartProcedure<ProcedureLaunch>(), FrameworkException);
  procedures.Initialize(std::make_unique<ProcedureLaunch>(), std::make_unique<ProcedureSplash>(),
                        std::make_unique<ProcedureLua>());
  // A second Initialize is refused, and the first set of procedures stays usable.
  EXPECT_THROW(procedures.Initialize(std::make_unique<ProcedureLaunch>()), FrameworkException);
  EXPECT_TRUE(procedures.HasProcedure<ProcedureSplash>());

  procedures.StartProcedure<ProcedureLaunch>();
  EXPECT_EQ(procedures.CurrentProcedure(), procedures.GetProcedure<ProcedureLaunch>());
  procedures.Update(0.1F, 0.1F);  // launch lasts one frame
  EXPECT_EQ(procedures.CurrentProcedure(), procedures.GetProcedure<ProcedureSplash>());
  procedures.Update(0.1F, 0.1F);
  procedures.Update(0.1F, 0.1F);
  // Two updates of 0.1 make 0.2. The update that switched to the splash adds nothing to its time.
  EXPECT_FLOAT_EQ(procedures.CurrentProcedureTime(), 0.2F);
  procedures.Fsm()->SetData("Ready", true);
  procedures.Update(0.1F, 0.1F);
  ProcedureLua* lua = procedures.GetProcedure<ProcedureLua>();
  EXPECT_EQ(procedures.CurrentProcedure(), lua);
  procedures.Update(0.1F, 0.1F);
  procedures.Update(0.1F, 0.1F);
  // The update that left the splash only entered lua, so just the two later ones are counted.
  EXPECT_EQ(lua->updates, 2);

  procedures.Shutdown();
  EXPECT_EQ(procedures.CurrentProcedure(), nullptr);
  // Shutdown leaves the current procedure with isShutdown true before destroying it.
  EXPECT_EQ(g_Log, (std::vector<std::string>{"init launch", "enter launch", "enter splash", "leave splash", "enter lua",
                                             "leave lua (shutdown)", "destroy lua"}));
}

}  // namespace
}  // namespace framework
