#pragma once
// Private to platform/physics: Bullet's hashed pair cache, made to find the pairs of one proxy
// without scanning every pair. Bullet's own cache scans them all twice for each object taken out
// of the world; with one floor under thousands of volumes, loading (which remakes objects as
// their bodies arrive), unloading and teardown became quadratic in the number of objects.

#include <btBulletCollisionCommon.h>

#include <vector>

namespace Engine {

class PairCache final : public btHashedOverlappingPairCache {
public:
    /// The broadphase whose trees are searched for a proxy's partners; set once it is made.
    void SetBroadphase(const btDbvtBroadphase* broadphase) { broadphase_ = broadphase; }

    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
    void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b,
                                btDispatcher* dispatcher) override;
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

    /// Drops every pair in one pass over them.
    void RemoveAllPairs(btDispatcher* dispatcher);

    /// Pairs that `proxy` is in.
    int PairCount(const btBroadphaseProxy* proxy) const;

    /// Told of every pair taken out (the broadphase parting them, an object leaving the world)
    /// while both objects still exist; none while the cache is emptied whole.
    using RemovedHook = void (*)(void* context, const btCollisionObject* a, const btCollisionObject* b);
    void SetRemovedHook(RemovedHook hook, void* context) {
        hook_ = hook;
        hookContext_ = context;
    }

private:
    int& CountOf(const btBroadphaseProxy* proxy);
    /// Fills `partners_` with the proxies paired with `proxy`, found among the proxies near its
    /// box. False when some of its pairs are not among them (a pair is dropped only some steps
    /// after its boxes part): the caller then scans every pair, as Bullet does.
    bool FindPartners(const btBroadphaseProxy* proxy);

    const btDbvtBroadphase* broadphase_ = nullptr;
    RemovedHook hook_ = nullptr;
    void* hookContext_ = nullptr;
    std::vector<int> counts_;  ///< pairs of each proxy, by its unique id
    std::vector<btBroadphaseProxy*> partners_;
    btNodeStack stack_;
};

}  // namespace Engine
