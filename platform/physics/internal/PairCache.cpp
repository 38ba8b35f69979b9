/*
 * Keeps a pair count per proxy beside Bullet's hashed pair cache, and uses it to check a quick
 * search for one proxy's partners. Adding and removing pairs update the counts; cleaning or
 * removing all pairs of a proxy first searches the broadphase trees around its box. If the search
 * finds as many partners as the count says, only those are handled, otherwise Bullet's full scan
 * runs. The counts must therefore match the pairs exactly.
 */
#include "platform/physics/internal/PairCache.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace Engine {

namespace {

// How far beyond a proxy's box its partners are looked for. The broadphase pairs proxies by
// their tree leaves, which are their boxes grown by a margin (0.05) and moved only once a box
// leaves its leaf: a leaf reaches at most twice the margin past the box it holds.
constexpr btScalar kSearchPadding = 0.25f;

}  // namespace

int PairCache::PairCount(const btBroadphaseProxy* proxy) const {
    const auto id = static_cast<size_t>(proxy->m_uniqueId);
    return id < counts_.size() ? counts_[id] : 0;
}

int& PairCache::CountOf(const btBroadphaseProxy* proxy) {
    const auto id = static_cast<size_t>(proxy->m_uniqueId);
    // Grows by half beyond the id to make resizes rare: id 100 gives 151 entries, the new ones
    // zero.
    if (id >= counts_.size()) counts_.resize(id + 1 + id / 2, 0);
    return counts_[id];
}

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
    // Bullet returns the existing pair for a duplicate and null for a filtered one, so the change
    // in size, not the result, shows that a pair was added.
    if (getNumOverlappingPairs() != before) {
        ++CountOf(a);
        ++CountOf(b);
    }
    return pair;
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) {
    const int before = getNumOverlappingPairs();
    void* info = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
    if (getNumOverlappingPairs() != before) {
        --CountOf(a);
        --CountOf(b);
        if (hook_)
            hook_(hookContext_, static_cast<const btCollisionObject*>(a->m_clientObject),
                  static_cast<const btCollisionObject*>(b->m_clientObject));
    }
    return info;
}

void PairCache::RemoveAllPairs(btDispatcher* dispatcher) {
    // Cleared first, because the pass below removes each pair through removeOverlappingPair, which
    // would call it. It stays off until SetRemovedHook is called again.
    hook_ = nullptr;
    struct All final : btOverlapCallback {
        bool processOverlap(btBroadphasePair&) override { return true; }
    } all;
    processAllOverlappingPairs(&all, dispatcher);
}

bool PairCache::FindPartners(const btBroadphaseProxy* proxy) {
    partners_.clear();
    const int expected = PairCount(proxy);
    // No pairs is a complete, empty answer; a missing broadphase makes the caller scan.
    if (expected == 0 || !broadphase_) return expected == 0;
    struct Collect final : btDbvt::ICollide {
        PairCache& cache;
        const btBroadphaseProxy* self;
        Collect(PairCache& c, const btBroadphaseProxy* s) : cache(c), self(s) {}
        void Process(const btDbvtNode* leaf) override {
            auto* other = static_cast<btBroadphaseProxy*>(leaf->data);
            // Being near is not enough: only proxies that share a pair with this one count.
            if (other != self && cache.findPair(const_cast<btBroadphaseProxy*>(self), other))
                cache.partners_.push_back(other);
        }
    } collect(*this, proxy);
    const btVector3 pad(kSearchPadding, kSearchPadding, kSearchPadding);
    const btDbvtVolume near = btDbvtVolume::FromMM(proxy->m_aabbMin - pad, proxy->m_aabbMax + pad);
    // The proxy itself may be out of the trees already (Bullet drops its leaf first).
    for (const btDbvt& tree : broadphase_->m_sets)
        tree.collideTVNoStackAlloc(tree.m_root, near, stack_, collect);
    // Each proxy has one leaf in one of the two trees, so no partner is collected twice and equal
    // numbers mean that all were found.
    return static_cast<int>(partners_.size()) == expected;
}

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (PairCount(proxy) == 0) return;
    if (!FindPartners(proxy)) {
        btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
        return;
    }
    // Cleaning frees a pair's collision algorithm but leaves the pair in the cache, so the counts
    // stay as they are.
    for (btBroadphaseProxy* other : partners_)
        if (btBroadphasePair* pair = findPair(proxy, other)) cleanOverlappingPair(*pair, dispatcher);
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (PairCount(proxy) == 0) return;
    if (!FindPartners(proxy)) {
        btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
        return;
    }
    // Walks the collected list, not the cache, since each removal rearranges the cache's pair
    // array; the override keeps counts and hook in step.
    for (btBroadphaseProxy* other : partners_) removeOverlappingPair(proxy, other, dispatcher);
}

}  // namespace Engine
