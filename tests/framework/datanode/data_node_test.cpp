/*
 * Checks a tree of named nodes reached by slash-separated paths, where a node can hold a typed
 * value. Writing through a path creates the nodes along it, reading an absent path gives null, and
 * a malformed path throws. Each test builds its own DataNodeManager, so no state carries over
 * between them.
 */
#include "framework/datanode/data_node_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/exception.h"

namespace framework {
namespace {

TEST(DataNodeTest, PathsBuildTheTreeAndHoldTypedValues) {
  DataNodeManager nodes;
  nodes.SetData("Player/Level", 7);
  nodes.SetData("Player/Name", std::string("Ada"));
  nodes.SetData("Settings/Volume", 0.5F);

  DataNode* level = nodes.GetNode("Player/Level");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->Name(), "Level");
  EXPECT_EQ(level->FullPath(), "Player/Level");
  EXPECT_EQ(level->Parent(), nodes.GetNode("Player"));
  EXPECT_EQ(nodes.Root().FullPath(), "");
  EXPECT_EQ(nodes.GetNode(""), &nodes.Root());
  EXPECT_EQ(nodes.Root().ChildCount(), 2);
  EXPECT_EQ(nodes.GetNode("Player")->ChildCount(), 2);
  EXPECT_EQ(nodes.GetNode("Player")->GetChild(1)->Name(), "Name");  // order added
  EXPECT_EQ(nodes.GetNode("Player")->GetChild(2), nullptr);

  ASSERT_NE(nodes.GetData<int>("Player/Level"), nullptr);
  EXPECT_EQ(*nodes.GetData<int>("Player/Level"), 7);
  EXPECT_EQ(nodes.GetData<float>("Player/Level"), nullptr);  // exact type only
  EXPECT_EQ(*nodes.GetData<std::string>("Player/Name"), "Ada");
  EXPECT_EQ(nodes.GetData<int>("Player/Missing"), nullptr);
  EXPECT_EQ(nodes.GetNode("Player/Missing/Deeper"), nullptr);
  // Player exists only because paths ran through it, so it has children but no value.
  EXPECT_FALSE(nodes.GetNode("Player")->HasData());
  EXPECT_EQ(level->GetDataOr(0), 7);
  // The node holds the int 7, so asking for a string counts as having no value and gives the
  // fallback.
  EXPECT_EQ(level->GetDataOr(std::string("none")), "none");

  // Relative to a start node.
  DataNode* player = nodes.GetNode("Player");
  EXPECT_EQ(nodes.GetNode("Level", player), level);
  // This adds a sibling while level is still held. The write through level below relies on
  // existing nodes staying at the same address.
  nodes.SetData("Stats/Hp", 10, player);
  EXPECT_EQ(*nodes.GetData<int>("Player/Stats/Hp"), 10);
  EXPECT_EQ(&nodes.GetOrAddNode("Player/Stats"), nodes.GetNode("Stats", player));
  *level->GetData<int>() = 8;
  // GetData points at the stored value itself, so the 8 written through level shows up in a lookup
  // by path.
  EXPECT_EQ(*nodes.GetData<int>("Player/Level"), 8);
}

TEST(DataNodeTest, RemoveAndClear) {
  DataNodeManager nodes;
  nodes.SetData("A/B/C", 1);
  nodes.SetData("A/D", 2);
  // Removing B takes C with it, while D keeps A at one child.
  EXPECT_TRUE(nodes.RemoveNode("A/B"));
  EXPECT_FALSE(nodes.RemoveNode("A/B"));
  EXPECT_EQ(nodes.GetNode("A/B/C"), nullptr);
  EXPECT_EQ(nodes.GetNode("A")->ChildCount(), 1);
  EXPECT_THROW(nodes.RemoveNode(""), FrameworkException);
  // The root can hold a value too, so Clear has to drop that as well as the children.
  nodes.Root().SetData(5);
  nodes.Clear();
  EXPECT_EQ(nodes.Root().ChildCount(), 0);
  EXPECT_FALSE(nodes.Root().HasData());
}

TEST(DataNodeTest, MalformedPathsAndNamesAreRefused) {
  DataNodeManager nodes;
  for (const char* path : {"/A", "A/", "A//B", "/"}) {
    SCOPED_TRACE(path);
    try {
      nodes.GetOrAddNode(path);
      ADD_FAILURE() << "accepted";
    } catch (const FrameworkException& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("'") + path + "'"), std::string::npos) << e.what();
    }
    EXPECT_THROW(nodes.GetNode(path), FrameworkException);
  }
  // "A/" and "A//B" begin with a valid name, so a node for A would remain here if names were added
  // before the whole path was checked.
  EXPECT_EQ(nodes.Root().ChildCount(), 0);  // nothing half-added
  EXPECT_THROW(nodes.Root().GetOrAddChild("a/b"), FrameworkException);
  EXPECT_THROW(nodes.Root().GetOrAddChild(""), FrameworkException);
}

}  // namespace
}  // namespace framework
