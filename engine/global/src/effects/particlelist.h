// The effects' intrusive list: a null-terminated doubly linked list with a
// count, whose elements carry their own links.  Particles, particle systems,
// emission controllers and error messages all live in one; nothing is
// allocated by the list itself.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"

// ---- nodes -------------------------------------------------------------------------

// The links every listed object starts with; null at the ends and while unlisted.
struct efBaseNode {
  efBaseNode* NextNode = nullptr;
  efBaseNode* PrevNode = nullptr;
};

// The node type listed objects derive from (first, so the links lead the object).
struct efNode : efBaseNode {};

// ---- lists -------------------------------------------------------------------------

class efBaseList {
public:
  // An empty list.
  efBaseList() = default;
  efBaseList(const efBaseList&) = delete;
  efBaseList& operator=(const efBaseList&) = delete;

  // Links the node at the tail; it must be in no list.
  void Append(efBaseNode* node) {
    node->NextNode = nullptr;
    node->PrevNode = TailNode;
    if (TailNode != nullptr) {
      TailNode->NextNode = node;
    } else {
      HeadNode = node;
    }
    TailNode = node;
    ++NumNodes;
  }
  // Links the node at the head; it must be in no list.
  void Insert(efBaseNode* node) {
    node->PrevNode = nullptr;
    node->NextNode = HeadNode;
    if (HeadNode != nullptr) {
      HeadNode->PrevNode = node;
    } else {
      TailNode = node;
    }
    HeadNode = node;
    ++NumNodes;
  }
  // Unlinks a node known to be in this list and returns it.
  efBaseNode* Remove(efBaseNode* node) {
    if (node->PrevNode != nullptr) {
      node->PrevNode->NextNode = node->NextNode;
    } else {
      HeadNode = node->NextNode;
    }
    if (node->NextNode != nullptr) {
      node->NextNode->PrevNode = node->PrevNode;
    } else {
      TailNode = node->PrevNode;
    }
    node->NextNode = nullptr;
    node->PrevNode = nullptr;
    --NumNodes;
    return node;
  }
  // Unlinks and returns the head node; null when the list is empty.
  efBaseNode* Remove() { return HeadNode != nullptr ? Remove(HeadNode) : nullptr; }

  efBaseNode* HeadNode = nullptr;
  efBaseNode* TailNode = nullptr;
  s32 NumNodes = 0;
};

// The typed form for elements of type T (which derives from efNode).
template <typename T>
class efList : public efBaseList {
public:
  // Links the element at the tail / the head.
  void Append(T* element) { efBaseList::Append(static_cast<efNode*>(element)); }
  void Insert(T* element) { efBaseList::Insert(static_cast<efNode*>(element)); }
  // Unlinks an element known to be in the list and returns it.
  T* Remove(T* element) {
    efBaseList::Remove(static_cast<efNode*>(element));
    return element;
  }
  // Unlinks and returns the head element; null when empty.
  T* Remove() { return Cast(efBaseList::Remove()); }

  // The first and last elements; null when empty.
  T* Head() const { return Cast(HeadNode); }
  T* Tail() const { return Cast(TailNode); }
  // The element after / before one of the list's elements; null at the ends.
  static T* Next(const T* element) { return Cast(static_cast<const efNode*>(element)->NextNode); }
  static T* Prev(const T* element) { return Cast(static_cast<const efNode*>(element)->PrevNode); }
  // Elements in the list.
  s32 Count() const { return NumNodes; }
  bool IsEmpty() const { return NumNodes == 0; }

private:
  static T* Cast(efBaseNode* node) {
    return node != nullptr ? static_cast<T*>(static_cast<efNode*>(node)) : nullptr;
  }
};
