// The order of a group's children after every insert, move and removal, played at random
// against a plain model of lists, with removals whose clean-up moves and removes other objects
// while the tree is in the middle of letting them go.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/display.h"
#include "platform/shapes.h"

using namespace plat;

namespace {

// What an object does to another when its clean-up runs (when it is removed): the game's own
// clean-ups cancel timers and drop pieces, which can reach back into the tree.
enum class OnGone { nothing, toFront, toBack, removeSelf, moveIntoGroup };

struct Node {
  int parent = -1;
  bool removed = false;
  bool group = false;
  std::vector<int> kids;
  OnGone onGone = OnGone::nothing;
  int target = -1, into = -1;
};

// The tree as plain lists, with the rules the display tree keeps.
struct Model {
  std::vector<Node> n;

  bool within(int o, int ancestor) const {
    for (int p = o; p >= 0; p = n[static_cast<size_t>(p)].parent) {
      if (p == ancestor) return true;
    }
    return false;
  }
  Node& at(int i) { return n[static_cast<size_t>(i)]; }
  // Takes `c` out of its parent's list when it stands there.
  bool takeOut(int c) {
    const int p = at(c).parent;
    if (p < 0) return false;
    auto& v = at(p).kids;
    auto it = std::find(v.begin(), v.end(), c);
    if (it == v.end()) return false;
    v.erase(it);
    return true;
  }
  void insert(int g, size_t index, int c) {
    if (at(c).removed || at(g).removed || within(g, c)) return;
    if (takeOut(c)) at(c).parent = -1;
    auto& v = at(g).kids;
    index = std::min(index, v.size());
    v.insert(v.begin() + static_cast<long>(index), c);
    at(c).parent = g;
  }
  void restack(int c, bool front) {
    if (at(c).parent < 0 || at(c).removed) return;
    auto& v = at(at(c).parent).kids;
    auto it = std::find(v.begin(), v.end(), c);
    if (it == v.end()) return;
    v.erase(it);
    v.insert(front ? v.end() : v.begin(), c);
  }
  void removeSelf(int c) {
    if (at(c).removed) return;
    takeOut(c);
    at(c).parent = -1;
    markRemoved(c);
  }
  void markRemoved(int c) {
    if (at(c).removed) return;
    at(c).removed = true;
    const Node& me = at(c);
    switch (me.onGone) {
      case OnGone::nothing:
        break;
      case OnGone::toFront:
        restack(me.target, true);
        break;
      case OnGone::toBack:
        restack(me.target, false);
        break;
      case OnGone::removeSelf:
        removeSelf(me.target);
        break;
      case OnGone::moveIntoGroup:
        insert(me.into, 1000, me.target);
        break;
    }
    std::vector<int> kids = std::move(at(c).kids);
    at(c).kids.clear();
    for (int k : kids) {
      at(k).parent = -1;
      markRemoved(k);
    }
  }
};

// Runs `fn` when the last copy goes: held in an object's `exec`, it runs when the object is
// removed.
struct Guard {
  std::function<void()> fn;
  explicit Guard(std::function<void()> f) : fn(std::move(f)) {}
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  ~Guard() {
    if (fn) fn();
  }
};

class Tree {
 public:
  explicit Tree(unsigned seed) : rnd_(seed) {
    root_ = add(true);
    for (int i = 0; i < 6; ++i) insert(root_, 1000, add(true));
    for (int i = 0; i < 30; ++i) insert(pick(true), 1000, add(false));
  }

  // One random operation, then the whole tree compared with the model.
  void step() {
    const int roll = below(100);
    if (roll < 20) {
      insert(pick(true), 1000, pickAny());
    } else if (roll < 30) {
      insert(pick(true), static_cast<size_t>(below(12)), pickAny());
    } else if (roll < 50) {
      const int c = pickAny();
      obj(c)->toFront();
      model_.restack(c, true);
    } else if (roll < 70) {
      const int c = pickAny();
      obj(c)->toBack();
      model_.restack(c, false);
    } else if (roll < 90) {
      const int c = pickAny();
      if (c == root_) return;
      if (model_.at(c).group && below(4) != 0) return;  // groups go now and then
      obj(c)->removeSelf();
      model_.removeSelf(c);
    } else {
      // Fresh objects keep the tree busy as removals empty it.
      insert(pick(true), static_cast<size_t>(below(40)), add(below(5) == 0));
    }
  }

  void expectSame(int stepNo) const {
    for (size_t i = 0; i < real_.size(); ++i) {
      const Node& m = model_.n[i];
      const DisplayRef& o = real_[i];
      ASSERT_EQ(o->isRemoved(), m.removed) << "object " << i << " after step " << stepNo;
      const auto parent = o->parent();
      ASSERT_EQ(parent.get(), m.parent < 0 ? nullptr : real_[static_cast<size_t>(m.parent)].get())
          << "object " << i << " after step " << stepNo;
      if (!m.group) continue;
      const auto& g = static_cast<const Group&>(*o);
      ASSERT_EQ(g.numChildren(), m.kids.size()) << "group " << i << " after step " << stepNo;
      for (size_t k = 0; k < m.kids.size(); ++k) {
        const DisplayObject* want = real_[static_cast<size_t>(m.kids[k])].get();
        ASSERT_EQ(g.child(k).get(), want) << "group " << i << " place " << k << " step " << stepNo;
        ASSERT_EQ(g.indexOf(want), static_cast<int>(k));
      }
    }
  }

 private:
  int below(int k) { return std::uniform_int_distribution<int>(0, k - 1)(rnd_); }
  DisplayObject* obj(int i) const { return real_[static_cast<size_t>(i)].get(); }
  Group* group(int i) const { return static_cast<Group*>(obj(i)); }

  int pickAny() { return below(static_cast<int>(real_.size())); }
  int pick(bool wantGroup) {
    for (;;) {
      const int i = pickAny();
      if (model_.at(i).group == wantGroup) return i;
    }
  }

  void insert(int g, size_t index, int c) {
    if (index >= 1000) {
      group(g)->insert(real_[static_cast<size_t>(c)]);
    } else {
      group(g)->insert(index, real_[static_cast<size_t>(c)]);
    }
    model_.insert(g, index, c);
  }

  // A new object, with a clean-up that reaches another object when it is removed.
  int add(bool isGroup) {
    const int id = static_cast<int>(real_.size());
    DisplayRef o = isGroup ? DisplayRef(Group::create()) : DisplayRef(RectShape::create(1, 1));
    Node m;
    m.group = isGroup;
    if (id > 0 && below(3) == 0) {
      m.onGone = static_cast<OnGone>(1 + below(4));
      m.target = below(id);
      m.into = pick(true);
      std::weak_ptr<DisplayObject> t = real_[static_cast<size_t>(m.target)];
      std::weak_ptr<DisplayObject> into = real_[static_cast<size_t>(m.into)];
      const OnGone what = m.onGone;
      auto guard = std::make_shared<Guard>([t, into, what] {
        auto target = t.lock();
        auto dest = std::static_pointer_cast<Group>(into.lock());
        if (!target || !dest) return;
        switch (what) {
          case OnGone::nothing:
            break;
          case OnGone::toFront:
            target->toFront();
            break;
          case OnGone::toBack:
            target->toBack();
            break;
          case OnGone::removeSelf:
            target->removeSelf();
            break;
          case OnGone::moveIntoGroup:
            dest->insert(target);
            break;
        }
      });
      o->exec = [guard] {};
    }
    real_.push_back(std::move(o));
    model_.n.push_back(m);
    return id;
  }

  std::mt19937 rnd_;
  std::vector<DisplayRef> real_;
  Model model_;
  int root_ = 0;
};

}  // namespace

TEST(GroupOrder, EveryInsertMoveAndRemovalLeavesTheOrderAPlainListWould) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    Tree t(seed);
    for (int i = 0; i < 1500; ++i) {
      t.step();
      t.expectSame(i);
      if (::testing::Test::HasFatalFailure()) {
        ADD_FAILURE() << "seed " << seed;
        return;
      }
    }
  }
}

// The usual moves of a level's pieces in a full layer: the one on top raised, the one at the
// bottom lowered, the top one taken out; each leaves the rest as it was.
TEST(GroupOrder, MovesAtTheEndsOfALongListKeepTheRestInPlace) {
  GroupRef g = Group::create();
  std::vector<DisplayRef> kids;
  for (int i = 0; i < 99; ++i) {
    kids.push_back(RectShape::create(1, 1));
    g->insert(kids.back());
  }
  auto same = [&](const std::vector<DisplayRef>& want) {
    ASSERT_EQ(g->children(), want);
    for (size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(g->indexOf(want[i].get()), static_cast<int>(i));
  };
  kids.back()->toFront();
  kids.front()->toBack();
  same(kids);
  kids[40]->toBack();
  std::rotate(kids.begin(), kids.begin() + 40, kids.begin() + 41);
  same(kids);
  kids[0]->toFront();  // the one just lowered
  std::rotate(kids.begin(), kids.begin() + 1, kids.end());
  same(kids);
  kids.back()->removeSelf();
  kids.pop_back();
  same(kids);
  kids.front()->removeSelf();
  kids.erase(kids.begin());
  same(kids);
  g->insert(0, kids[50]);  // moving within the group
  std::rotate(kids.begin(), kids.begin() + 50, kids.begin() + 51);
  same(kids);
  g->insert(kids[0]);
  std::rotate(kids.begin(), kids.begin() + 1, kids.end());
  same(kids);
}
