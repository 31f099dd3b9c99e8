// Intrusive rings and lists: the element carries its own links, so adding or
// removing never allocates.
//
// Doubly linked rings (tzDLRing...): the head names the LAST element; its
// `next` is the first.  Singly linked rings (tzRing...): the same without
// `prev`.  Lists (tzList...): a first pointer, an optional tail pointer, null
// after the last element.  A null head (or first pointer) is an empty ring or
// list.
//
// The links may be plain pointers or any pointer-like member that converts to
// and from T* (tzRelPtr): every operation reads links into T* locals before
// following them.
//
// Walks and deletions read an element's `next` before handing the element on,
// so a callback may unlink and free the element it is given.  A ring walk ends
// on reaching the head as it was when the walk began.  Adding or removing
// OTHER elements during a walk is not supported.  Nothing here takes a lock.
#pragma once

#include <type_traits>

// The element argument is converted to the head's element type, so a derived
// element can go into a ring of its base.
template <typename T>
using tzRingElement = std::type_identity_t<T>*;

// ---- doubly linked rings: adding -------------------------------------------------

// Makes the element the new first one; the head does not move (an empty ring
// gets the element as its only one).
template <typename T>
void tzDLRingAddStart(T** head, tzRingElement<T> element) {
  T* last = *head;
  if (last == nullptr) {
    *head = element;
    element->next = element;
    element->prev = element;
    return;
  }
  T* first = last->next;
  first->prev = element;
  element->next = first;
  element->prev = last;
  last->next = element;
}

// Makes the element the new last one (the head).
template <typename T>
void tzDLRingAddEnd(T** head, tzRingElement<T> element) {
  tzDLRingAddStart(head, element);
  *head = element;
}

// Inserts the element directly after position, an element of this non-empty
// ring; inserting after the last makes the element the new last.
template <typename T>
void tzDLRingInsert(T** head, tzRingElement<T> position, tzRingElement<T> element) {
  T* after = position->next;
  after->prev = element;
  element->next = after;
  element->prev = position;
  position->next = element;
  if (position == *head) *head = element;
}

// Joins the ring named by other after the last element of this one; the
// second ring's last element becomes the head.  other's own head pointer is
// not touched and now names an element of the joined ring.
template <typename T>
void tzDLRingAppendRing(T** head, tzRingElement<T> other) {
  if (other == nullptr) return;
  if (*head == nullptr) {
    *head = other;
    return;
  }
  T* lastA = *head;
  T* firstA = lastA->next;
  T* lastB = other;
  T* firstB = lastB->next;
  lastA->next = firstB;
  firstB->prev = lastA;
  lastB->next = firstA;
  firstA->prev = lastB;
  *head = lastB;
}

// ---- doubly linked rings: removing -----------------------------------------------

// Unlinks an element of this ring.  Its own links keep their old values (an
// element that was alone still points at itself).
template <typename T>
void tzDLRingRemove(T** head, tzRingElement<T> element) {
  T* next = element->next;
  if (next == element) {
    *head = nullptr;
    return;
  }
  T* prev = element->prev;
  prev->next = next;
  next->prev = prev;
  if (*head == element) *head = prev;
}

// Unlinks and returns the first element; the ring must not be empty.
template <typename T>
T* tzDLRingRemoveStart(T** head) {
  T* first = (*head)->next;
  tzDLRingRemove(head, first);
  return first;
}

// Unlinks and returns the last element; the ring must not be empty.
template <typename T>
T* tzDLRingRemoveEnd(T** head) {
  T* last = *head;
  tzDLRingRemove(head, last);
  return last;
}

// True when the element is one of the ring's; linear.
template <typename T>
bool tzDLRingValidateContainsElement(T* head, tzRingElement<T> element) {
  if (head == nullptr) return false;
  T* e = head->next;
  for (;;) {
    if (e == element) return true;
    if (e == head) return false;
    e = e->next;
  }
}

// Unlinks the element when it is in the ring and says whether it was; an
// absent element leaves the ring as it was.
template <typename T>
bool tzDLRingRemoveSafely(T** head, tzRingElement<T> element) {
  if (!tzDLRingValidateContainsElement(*head, element)) return false;
  tzDLRingRemove(head, element);
  return true;
}

// ---- doubly linked rings: queries --------------------------------------------------

// The first element, null for an empty ring.
template <typename T>
T* tzDLRingGetStart(T* head) {
  if (head == nullptr) return nullptr;
  T* first = head->next;
  return first;
}

// The last element (the head itself), null for an empty ring.
template <typename T>
T* tzDLRingGetEnd(T* head) {
  return head;
}

template <typename T>
bool tzDLRingIsStart(T* head, tzRingElement<T> element) {
  if (head == nullptr) return false;
  T* first = head->next;
  return first == element;
}

// True for the last element, and for any element when the ring is empty, so
// an iteration over an empty ring ends at once.
template <typename T>
bool tzDLRingIsEnd(T* head, tzRingElement<T> element) {
  return head == nullptr || head == element;
}

// ---- singly linked rings -------------------------------------------------------------

// Makes the element the new first one; the head does not move.
template <typename T>
void tzRingAddStart(T** head, tzRingElement<T> element) {
  T* last = *head;
  if (last == nullptr) {
    *head = element;
    element->next = element;
    return;
  }
  T* first = last->next;
  element->next = first;
  last->next = element;
}

// Makes the element the new last one (the head).
template <typename T>
void tzRingAddEnd(T** head, tzRingElement<T> element) {
  tzRingAddStart(head, element);
  *head = element;
}

// The first element, null for an empty ring.
template <typename T>
T* tzRingGetStart(T* head) {
  if (head == nullptr) return nullptr;
  T* first = head->next;
  return first;
}

// True for the last element, and for any element when the ring is empty.
template <typename T>
bool tzRingIsEnd(T* head, tzRingElement<T> element) {
  return head == nullptr || head == element;
}

// Number of elements; linear.  Serves both ring kinds.
template <typename T>
int tzRingCountElements(T* head) {
  if (head == nullptr) return 0;
  int count = 1;
  for (T* e = head->next; e != head; e = e->next) ++count;
  return count;
}

// Deletes every element, first to last, and empties the ring.  Serves both
// ring kinds.
template <typename T>
void tzDeleteRing(T** head) {
  T* last = *head;
  if (last == nullptr) return;
  T* e = last->next;
  for (;;) {
    T* next = e->next;
    bool wasLast = (e == last);
    delete e;
    if (wasLast) break;
    e = next;
  }
  *head = nullptr;
}

// Calls (object->*member)(element) for every element, first to last.  Serves
// both ring kinds.
template <typename T, typename Object, typename Member>
void tzWalkRing(T* head, Object* object, Member member) {
  if (head == nullptr) return;
  T* last = head;
  T* e = last->next;
  for (;;) {
    T* next = e->next;
    bool wasLast = (e == last);
    (object->*member)(e);
    if (wasLast) break;
    e = next;
  }
}

template <typename T>
int tzDLRingCountElements(T* head) {
  return tzRingCountElements(head);
}

template <typename T>
void tzDeleteDLRing(T** head) {
  tzDeleteRing(head);
}

template <typename T, typename Object, typename Member>
void tzWalkDLRing(T* head, Object* object, Member member) {
  tzWalkRing(head, object, member);
}

// ---- lists ---------------------------------------------------------------------------

// Puts the element in front; a given tail of an empty list becomes the element.
template <typename T>
void tzListAddStart(T** first, tzRingElement<T> element, T** tail = nullptr) {
  if (tail != nullptr && *first == nullptr) *tail = element;
  element->next = *first;
  *first = element;
}

// Puts the element at the end; the tail is required.
template <typename T>
void tzListAddEnd(T** first, T** tail, tzRingElement<T> element) {
  element->next = nullptr;
  T* last = *tail;
  if (last != nullptr) {
    last->next = element;
    *tail = element;
  } else {
    *tail = element;
    *first = element;
  }
}

// Pops the first element (null for an empty list); its own `next` keeps its
// value.  A given tail is cleared when the list becomes empty.
template <typename T>
T* tzListRemoveStart(T** first, T** tail = nullptr) {
  T* e = *first;
  if (e == nullptr) return nullptr;
  if (tail != nullptr && *tail == e) *tail = nullptr;
  T* next = e->next;
  *first = next;
  return e;
}

// Unlinks the element and returns its predecessor; null when the element was
// the first, when it is not in the list (nothing changes) or when no list is
// given.  A given tail keeps naming the last element.
template <typename T>
T* tzListRemoveElement(T** first, tzRingElement<T> element, T** tail = nullptr) {
  if (first == nullptr) return nullptr;
  T* head = *first;
  if (head == nullptr) return nullptr;
  if (head == element) {
    T* next = element->next;
    *first = next;
    if (tail != nullptr && *tail == element) *tail = nullptr;
    return nullptr;
  }
  T* pred = head;
  for (;;) {
    T* next = pred->next;
    if (next == nullptr) return nullptr;
    if (next == element) break;
    pred = next;
  }
  T* after = element->next;
  pred->next = after;
  if (tail != nullptr && *tail == element) *tail = pred;
  return pred;
}

// Number of elements up to the null; linear.
template <typename T>
int tzListCountElements(T* first) {
  int count = 0;
  for (T* e = first; e != nullptr; e = e->next) ++count;
  return count;
}

// Deletes every element, first to last, and ends with first null.
template <typename T>
void tzDeleteList(T** first) {
  while (*first != nullptr) {
    T* e = *first;
    T* next = e->next;
    delete e;
    *first = next;
  }
}

// Calls (object->*member)(element) for every element, first to last.
template <typename T, typename Object, typename Member>
void tzWalkList(T* first, Object* object, Member member) {
  T* e = first;
  while (e != nullptr) {
    T* next = e->next;
    (object->*member)(e);
    e = next;
  }
}

// ---- tzList --------------------------------------------------------------------------

// A list object: first and last element.  The members are open so that the
// list operations above can maintain them (tzListAddEnd(&l.m_pStart,
// &l.m_pEnd, e)).
template <typename T>
class tzList {
public:
  // The first element, null when empty.
  T* GetStart() const { return m_pStart; }
  bool IsEmpty() const { return m_pStart == nullptr; }

  // Pops the first element (null when empty); clears m_pEnd when the list
  // becomes empty.
  T* RemoveStart() {
    T* e = tzListRemoveStart(&m_pStart);
    if (m_pStart == nullptr) m_pEnd = nullptr;
    return e;
  }

  // Deletes every element, first to last.
  void DeleteAll() {
    while (!IsEmpty()) delete RemoveStart();
  }

  T* m_pStart = nullptr;
  T* m_pEnd = nullptr;
};

// ---- WalkHelper ----------------------------------------------------------------------

// Turns a walk over container entries into calls on the stored values: the
// walk is given the helper and &WalkHelper::Callback<Entry>, and the caller's
// member receives &entry->entry.
template <typename Class, typename Value>
struct WalkHelper {
  // Called by the walk for each entry; hands the stored value on.
  template <typename Entry>
  void Callback(Entry* entry) {
    (m_CBClass->*m_CB)(&entry->entry);
  }

  Class* m_CBClass;
  void (Class::*m_CB)(Value*);
};
