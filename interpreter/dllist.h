// The intrusive circular doubly linked list node from which objects,
// controls, card references, paragraphs, undo records, pending events and
// many small records derive. A list is only a pointer to its head node;
// the head's prev is the tail. A node in no list is a ring of one.
#ifndef DZ_INTERPRETER_DLLIST_H
#define DZ_INTERPRETER_DLLIST_H

class DzObject;

class DzDLList {
public:
  DzDLList() : next(this), prev(this) {}
  DzDLList(const DzDLList &) = delete;
  DzDLList &operator=(const DzDLList &) = delete;
  // Unlinks the node from its ring. A list head pointing at the node is
  // not changed: remove the node from its list before deleting it.
  virtual ~DzDLList();

  // An image the node uses has changed; the base does nothing.
  virtual void imagechanged(DzObject *image) {}
  // An object the node refers to is being deleted; the base does nothing.
  virtual void objectdeleted(DzObject *object) {}

  DzDLList *getnext() const { return next; }
  DzDLList *getprev() const { return prev; }

  // Appends the node, with every node of its own ring, at the tail of the
  // list; an empty list gets the node as head.
  void appendto(DzDLList *&list);
  // Appends, then makes the node the head.
  void prependto(DzDLList *&list);
  // Splices the other node (with its whole ring) in right after this one.
  void insertafter(DzDLList *node);
  // With two nodes of one ring, cuts it into two rings beginning at each
  // node; with nodes of two rings, joins them into one.
  void splitat(DzDLList *node);
  // Takes the node out of the list (the head moves on, or the list
  // becomes empty) and leaves it a ring of one; returns the node.
  DzDLList *remove(DzDLList *&list);
  // Moves the node to the head of its list (nothing when it is the head).
  void movetofront(DzDLList *&list);

  // Typed access for derived classes that keep their lists as pointers of
  // their own type.
  template <class T> void appendto(T *&list) { appendto(aslist(list)); }
  template <class T> void prependto(T *&list) { prependto(aslist(list)); }
  template <class T> T *remove(T *&list) {
    return static_cast<T *>(remove(aslist(list)));
  }
  template <class T> void movetofront(T *&list) { movetofront(aslist(list)); }

protected:
  DzDLList *next;
  DzDLList *prev;

private:
  // Works on a typed head pointer through a base pointer and writes it
  // back when the operation is done.
  template <class T> struct HeadRef {
    T *&typed;
    DzDLList *base;
    explicit HeadRef(T *&t) : typed(t), base(t) {}
    ~HeadRef() { typed = static_cast<T *>(base); }
    operator DzDLList *&() { return base; }
  };
  template <class T> static HeadRef<T> aslist(T *&list) {
    return HeadRef<T>(list);
  }
};

#endif
