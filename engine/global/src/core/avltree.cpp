// AVL tree maps: the untyped insertion and removal with all their balancing.
//
// Both run without recursion: the search path (and, for removal, the nodes on
// it) sits in arrays on the stack.  Directions are -1 (left) and +1 (right); a
// node's `heavy` is the direction of its taller subtree, 0 when both are equal.
#include "engine/global/src/core/avltree.h"

#include "sdk/os/os.h"

namespace {

// The link from node in direction dir.
AVLTreeNode*& Child(AVLTreeNode* node, int dir) {
  return dir < 0 ? node->left : node->right;
}

s8 Direction(int comparison) {
  return comparison < 0 ? s8(-1) : s8(1);
}

}  // namespace

namespace Detail {

void tzAVLPathOverflow() {
  OSReport("tzAVLTree: a search path is longer than %u levels; the tree is corrupt\n", AVL_TREE_MAX_HEIGHT);
  tzBreak("AVL tree path overflow");
}

}  // namespace Detail

u32 AVLTreeUntemplated::AddAVLNode(AVLTreeNode** root, const void* key, const void* value, AVLTreeNode** existing,
                                   u32 height) {
  return InsertNode(root, key, value, existing, height, nullptr);
}

u32 AVLTreeUntemplated::InsertNode(AVLTreeNode** root, const void* key, const void* value, AVLTreeNode** existing,
                                   u32 height, bool* stored) {
  // The path arrays are sized for any tree; `height` only promises the caller
  // keeps a bound (see AVL_TREE_MAX_HEIGHT).
  (void)height;
  if (existing != nullptr) *existing = nullptr;
  if (stored != nullptr) *stored = false;

  if (*root == nullptr) {
    AVLTreeNode* fresh = AllocateEntry(key, value);
    if (fresh == nullptr) {
      OSReport("tzAVLTree: no entry could be allocated; Add refused\n");
      return 0;
    }
    *root = fresh;
    if (stored != nullptr) *stored = true;
    return 1;
  }

  s8 dirs[AVL_TREE_MAX_HEIGHT + 1];
  u32 depth = 0;
  // The balance point: the deepest node on the path that leans one way (or the
  // root); only it can need a rotation.
  AVLTreeNode* a = *root;
  AVLTreeNode* aParent = nullptr;
  u32 aIndex = 0;
  AVLTreeNode* node = *root;
  AVLTreeNode* fresh = nullptr;
  for (;;) {
    int c = CompareKey(key, node);
    if (c == 0) {
      if (existing != nullptr) *existing = node;
      return 0;
    }
    s8 dir = Direction(c);
    if (depth > AVL_TREE_MAX_HEIGHT) Detail::tzAVLPathOverflow();
    dirs[depth++] = dir;
    AVLTreeNode*& link = Child(node, dir);
    if (link == nullptr) {
      fresh = AllocateEntry(key, value);
      if (fresh == nullptr) {
        OSReport("tzAVLTree: no entry could be allocated; Add refused\n");
        return 0;
      }
      link = fresh;
      break;
    }
    if (link->heavy != 0) {
      a = link;
      aParent = node;
      aIndex = depth;
    }
    node = link;
  }
  if (stored != nullptr) *stored = true;

  // Every node below the balance point on the path was balanced; each now
  // leans toward the new entry.
  s8 d = dirs[aIndex];
  AVLTreeNode* b = Child(a, d);
  AVLTreeNode* q = b;
  for (u32 i = aIndex + 1; q != fresh; ++i) {
    q->heavy = dirs[i];
    q = Child(q, dirs[i]);
  }

  if (a->heavy == 0) {
    a->heavy = d;
    return 1;
  }
  if (a->heavy == -d) {
    a->heavy = 0;
    return 0;
  }

  AVLTreeNode* replacement;
  if (b->heavy == d) {
    Child(a, d) = Child(b, -d);
    Child(b, -d) = a;
    a->heavy = 0;
    b->heavy = 0;
    replacement = b;
  } else {
    AVLTreeNode* x = Child(b, -d);
    Child(b, -d) = Child(x, d);
    Child(x, d) = b;
    Child(a, d) = Child(x, -d);
    Child(x, -d) = a;
    if (x->heavy == 0) {
      a->heavy = 0;
      b->heavy = 0;
    } else if (x->heavy == d) {
      a->heavy = s8(-d);
      b->heavy = 0;
    } else {
      a->heavy = 0;
      b->heavy = d;
    }
    x->heavy = 0;
    replacement = x;
  }
  if (aParent == nullptr) {
    *root = replacement;
  } else if (aParent->right == a) {
    aParent->right = replacement;
  } else {
    aParent->left = replacement;
  }
  return 0;
}

AVLTreeNode* AVLTreeUntemplated::RemoveAVLNode(AVLTreeNode** root, const void* key, u32 height) {
  (void)height;
  if (*root == nullptr) return nullptr;

  AVLTreeNode* nodes[AVL_TREE_MAX_HEIGHT + 1];
  s8 dirs[AVL_TREE_MAX_HEIGHT + 1];
  u32 depth = 0;
  auto push = [&](AVLTreeNode* n, s8 dir) {
    if (depth > AVL_TREE_MAX_HEIGHT) Detail::tzAVLPathOverflow();
    nodes[depth] = n;
    dirs[depth] = dir;
    ++depth;
  };
  // The link that holds the node at stack position index: the root, or the
  // link of the node above it on the side recorded there.
  auto place = [&](u32 index) -> AVLTreeNode*& {
    return index == 0 ? *root : Child(nodes[index - 1], dirs[index - 1]);
  };

  AVLTreeNode* p = *root;
  for (;;) {
    int c = CompareKey(key, p);
    if (c == 0) break;
    s8 dir = Direction(c);
    push(p, dir);
    p = Child(p, dir);
    if (p == nullptr) return nullptr;
  }

  u32 pIndex = depth;
  if (p->left == nullptr) {
    place(pIndex) = p->right;
  } else if (p->right == nullptr) {
    place(pIndex) = p->left;
  } else {
    // Replace P by its in-order successor S, the leftmost node of its right
    // subtree; the path runs through P's place down to S's parent.
    push(p, 1);
    AVLTreeNode* s = p->right;
    AVLTreeNode* sParent = p;
    while (s->left != nullptr) {
      push(s, -1);
      sParent = s;
      s = s->left;
    }
    place(pIndex) = s;
    if (s != p->right) {
      sParent->left = s->right;
      s->right = p->right;
    }
    s->left = p->left;
    s->heavy = p->heavy;
    nodes[pIndex] = s;
  }

  // Walk back up: each node lost a level on the side it was left by.
  while (depth > 0) {
    --depth;
    AVLTreeNode* n = nodes[depth];
    s8 d = dirs[depth];
    if (n->heavy == 0) {
      n->heavy = s8(-d);
      break;  // n kept its height
    }
    n->heavy = s8(n->heavy - d);
    if (n->heavy == 0) continue;  // n is one level shorter

    AVLTreeNode* m = d > 0 ? n->left : n->right;
    AVLTreeNode* replacement;
    bool stop = false;
    if (m->heavy == d) {
      // m leans toward the removed side: double rotation through x.
      AVLTreeNode* x = d > 0 ? m->right : m->left;
      if (d > 0) {
        m->right = x->left;
        n->left = x->right;
        x->left = m;
        x->right = n;
        if (x->heavy == 1) {
          n->heavy = 0;
          m->heavy = -1;
        } else if (x->heavy == -1) {
          n->heavy = 1;
          m->heavy = 0;
        } else {
          n->heavy = 0;
          m->heavy = 0;
        }
      } else {
        m->left = x->right;
        n->right = x->left;
        x->right = m;
        x->left = n;
        if (x->heavy == 1) {
          n->heavy = -1;
          m->heavy = 0;
        } else if (x->heavy == -1) {
          n->heavy = 0;
          m->heavy = 1;
        } else {
          n->heavy = 0;
          m->heavy = 0;
        }
      }
      x->heavy = 0;
      replacement = x;
    } else {
      if (d > 0) {
        n->left = m->right;
        m->right = n;
      } else {
        n->right = m->left;
        m->left = n;
      }
      if (m->heavy == 0) {
        n->heavy = n->heavy > 0 ? s8(1) : s8(-1);
        m->heavy = s8(-n->heavy);
        stop = true;  // the subtree kept its height
      } else {
        n->heavy = 0;
        m->heavy = 0;
      }
      replacement = m;
    }
    place(depth) = replacement;
    if (stop) break;
  }
  return p;
}

const AVLTreeNode* AVLTreeUntemplated::InorderSuccessor(const AVLTreeNode* root, const AVLTreeNode* node) const {
  if (node->right != nullptr) {
    const AVLTreeNode* s = node->right;
    while (s->left != nullptr) s = s->left;
    return s;
  }
  // The nearest ancestor that the path to node leaves to its left.
  const AVLTreeNode* successor = nullptr;
  const AVLTreeNode* q = root;
  while (q != nullptr && q != node) {
    if (CompareNodes(node, q) < 0) {
      successor = q;
      q = q->left;
    } else {
      q = q->right;
    }
  }
  return successor;
}
