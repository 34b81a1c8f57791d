// The intrusive circular doubly linked list nodes from which objects,
// controls, card references, paragraphs, undo records, pending events and
// many small records derive. A list is only a pointer to its head node;
// the head's prev is the tail. A node in no list is a ring of one.
#ifndef DZ_INTERPRETER_DLLIST_H
#define DZ_INTERPRETER_DLLIST_H

class DzObject;

// The links alone, without a virtual table: for the records a long field
// holds one or more of a line (style runs, laid-out lines), each a pointer
// smaller. Such a node is deleted as its own class only.
class DzRing {
public:
  DzRing() : next(this), prev(this) {}
  DzRing(const DzRing &) = delete;
  DzRing &operator=(const DzRing &) = delete;
  // Unlinks the node from its ring. A list head pointing at the node is
  // not changed: remove the node from its list before deleting it.
  ~DzRing() {
    prev->next = next;
    next->prev = prev;
  }

  DzRing *getnext() const { return next; }
  DzRing *getprev() const { return prev; }

  // Appends the node, with every node of its own ring, at the tail of the
  // list; an empty list gets the node as head.
  void appendto(DzRing *&list);
  // Appends, then makes the node the head.
  void prependto(DzRing *&list);
  // Splices the other node (with its whole ring) in right after this one.
  void insertafter(DzRing *node);
  // With two nodes of one ring, cuts it into two rings beginning at each
  // node; with nodes of two rings, joins them into one.
  void splitat(DzRing *node);
  // Takes the node out of the list (the head moves on, or the list
  // becomes empty) and leaves it a ring of one; returns the node.
  DzRing *remove(DzRing *&list);
  // Moves the node to the head of its list (nothing when it is the head).
  void movetofront(DzRing *&list);

  // Typed access for derived classes that keep their lists as pointers of
  // their own type.
  template <class T> void appendto(T *&list) { appendto(aslist(list)); }
  template <class T> void prependto(T *&list) { prependto(aslist(list)); }
  template <class T> T *remove(T *&list) {
    return static_cast<T *>(remove(aslist(list)));
  }
  template <class T> void movetofront(T *&list) { movetofront(aslist(list)); }

protected:
  DzRing *next;
  DzRing *prev;

private:
  // Works on a typed head pointer through a base pointer and writes it
  // back when the operation is done.
  template <class T> struct HeadRef {
    T *&typed;
    DzRing *base;
    explicit HeadRef(T *&t) : typed(t), base(t) {}
    ~HeadRef() { typed = static_cast<T *>(base); }
    operator DzRing *&() { return base; }
  };
  template <class T> static HeadRef<T> aslist(T *&list) {
    return HeadRef<T>(list);
  }
};

// A node that is told of images and objects it may use, and may be
// deleted through a pointer to the base.
class DzDLList : public DzRing {
public:
  DzDLList() {}
  virtual ~DzDLList();

  // An image the node uses has changed; the base does nothing.
  virtual void imagechanged(DzObject *image) {}
  // An object the node refers to is being deleted; the base does nothing.
  virtual void objectdeleted(DzObject *object) {}

  // Through references: a ring's links are never none, so the cast is a
  // plain offset with no test for none.
  DzDLList *getnext() const { return &static_cast<DzDLList &>(*next); }
  DzDLList *getprev() const { return &static_cast<DzDLList &>(*prev); }
};

#endif
