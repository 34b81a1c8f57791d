/*
 * Exercises a circular doubly linked list through two node types, one built on DzDLList and one on
 * DzRing, with much the same operations on both. The nodes are locals, and a list is just a head
 * pointer that the operations take and update. To check the order, a test walks the ring from a
 * node, spells the names into a string and compares it. The walk also checks the back links, so a
 * ring that reads correctly forwards but has a wrong prev pointer still fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "interpreter/dllist.h"

namespace {

struct Node : DzDLList {
  explicit Node(char n) : name(n) {}
  char name;
  Node *nextnode() const { return static_cast<Node *>(getnext()); }
};

// The names around the ring from head, checking the back links too.
std::string ring(Node *head) {
  std::string s;
  if (!head)
    return s;
  Node *n = head;
  // The test comes after the body because n equals head at the start. The cap of 100 names ends
  // the walk if damaged links never lead back to head.
  do {
    s += n->name;
    EXPECT_EQ(n->nextnode()->getprev(), n);
    n = n->nextnode();
  } while (n != head && s.size() < 100);
  return s;
}

TEST(DLListTest, AppendPrependRemove) {
  Node a('a'), b('b'), c('c');
  Node *list = nullptr;
  a.appendto(list);
  b.appendto(list);
  c.prependto(list);
  EXPECT_EQ(ring(list), "cab");
  EXPECT_EQ(c.remove(list), &c);  // head: the next node becomes head
  EXPECT_EQ(ring(list), "ab");
  // A removed node is closed into a ring of its own, so walking from it no longer reaches its
  // former neighbours.
  EXPECT_EQ(ring(&c), "c");
  b.remove(list);
  a.remove(list);  // the only node: the list becomes empty
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(a.getnext(), &a);
  EXPECT_EQ(a.getprev(), &a);
}

TEST(DLListTest, AppendingARingAppendsAllOfIt) {
  Node a('a'), b('b'), x('x'), y('y'), z('z');
  Node *list = nullptr, *other = nullptr;
  a.appendto(list);
  b.appendto(list);
  x.appendto(other);
  y.appendto(other);
  z.appendto(other);
  // x heads the ring xyz, so y and z come along behind b, and list keeps a as its head.
  x.appendto(list);
  EXPECT_EQ(ring(list), "abxyz");
  for (Node *n : {&a, &b, &x, &y, &z})
    n->remove(list);
}

TEST(DLListTest, MoveToFrontAndInsertAfter) {
  Node a('a'), b('b'), c('c'), d('d');
  Node *list = nullptr;
  a.appendto(list);
  b.appendto(list);
  c.appendto(list);
  // a is already the head, so the order has to stay as it is.
  a.movetofront(list);
  EXPECT_EQ(ring(list), "abc");
  c.movetofront(list);
  EXPECT_EQ(ring(list), "cab");
  // The argument is the node being inserted: d lands between a and b. The head stays c, so list is
  // not passed.
  a.insertafter(&d);
  EXPECT_EQ(ring(list), "cadb");
  for (Node *n : {&a, &b, &c, &d})
    n->remove(list);
}

TEST(DLListTest, SplitAtCutsAndJoins) {
  Node a('a'), b('b'), c('c'), d('d');
  Node *list = nullptr;
  for (Node *n : {&a, &b, &c, &d})
    n->appendto(list);
  // The cut falls just before c: a and b close into one ring, c and d into the other.
  a.splitat(&c);
  EXPECT_EQ(ring(&a), "ab");
  EXPECT_EQ(ring(&c), "cd");
  a.splitat(&c);  // two rings: joined again
  EXPECT_EQ(ring(&a), "abcd");
}

TEST(DLListTest, DestructorUnlinks) {
  Node a('a'), c('c');
  Node *list = nullptr;
  a.appendto(list);
  {
    // b dies at the end of this block while still linked between a and c, so its destructor has to
    // join those two.
    Node b('b');
    b.appendto(list);
    c.appendto(list);
    EXPECT_EQ(ring(list), "abc");
  }
  EXPECT_EQ(ring(list), "ac");
  c.remove(list);
}

// A node of links alone (a style run, a laid-out line): two pointers, no
// virtual table, and the same ring operations.
struct Link : DzRing {
  explicit Link(char n) : name(n) {}
  char name;
  Link *nextlink() const { return static_cast<Link *>(getnext()); }
};

// Adding a field or a virtual function to DzRing stops the build here.
static_assert(sizeof(DzRing) == 2 * sizeof(void *),
              "a ring node is its two links");

std::string links(Link *head) {
  std::string s;
  if (!head)
    return s;
  Link *n = head;
  do {
    s += n->name;
    EXPECT_EQ(n->nextlink()->getprev(), n);
    n = n->nextlink();
  } while (n != head && s.size() < 100);
  return s;
}

TEST(DLListTest, RingNodesWithoutVirtualTable) {
  Link a('a'), b('b'), c('c'), d('d');
  Link *list = nullptr;
  a.appendto(list);
  b.appendto(list);
  c.prependto(list);
  EXPECT_EQ(links(list), "cab");
  a.movetofront(list);
  EXPECT_EQ(links(list), "acb");
  b.insertafter(&d);
  EXPECT_EQ(links(list), "acbd");
  a.splitat(&b);
  EXPECT_EQ(links(&a), "ac");
  EXPECT_EQ(links(&b), "bd");
  a.splitat(&b);
  EXPECT_EQ(links(&a), "acbd");
  {
    // e dies as the tail, so the head's back link must return to d.
    Link e('e');
    e.appendto(list);
    EXPECT_EQ(links(list), "acbde");
  }
  EXPECT_EQ(links(list), "acbd");
  EXPECT_EQ(a.remove(list), &a);
  EXPECT_EQ(links(list), "cbd");
  // c is the head and goes last, so list only becomes null with the final removal.
  for (Link *n : {&b, &d, &c})
    n->remove(list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(links(&a), "a");
}

}  // namespace
