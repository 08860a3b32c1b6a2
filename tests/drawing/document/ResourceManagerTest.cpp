/*
 * Tests the registry that maps string keys to reference-counted resources, with ownership as the
 * main concern. Each test resource increments a counter in its destructor, and the tests read that
 * counter together with the reference counts to see when the registry takes, shares and drops its
 * hold. Replacement under an equal key, copying, assignment, a rejected empty pointer and
 * destruction are covered in turn.
 */
#include "drawing/document/ResourceManager.h"

#include "core/Exception.h"
#include "drawing/document/Resource.h"

#include <gtest/gtest.h>

using Core::SmartPtr;
using Core::String;
using Drawing::Resource;
using Drawing::ResourceManager;

namespace {

// The counter is borrowed and written to in the destructor, so it must outlive the resource. The
// tests therefore declare it before the manager: locals are destroyed in reverse order, and the
// manager releases its resources first.
class NamedResource : public Resource {
public:
    NamedResource(const char* key, int* destroyed) : key(key), destroyed(destroyed) {}
    ~NamedResource() override { ++*destroyed; }
    String getID() const override { return key; }

private:
    String key;
    int* destroyed;
};

// Exposes the registry's size, which the public interface does not give.
class InspectableManager : public ResourceManager {
public:
    std::size_t count() const { return resources.size(); }
};

}  // namespace

TEST(Resource, BaseKindIsOne) {
    int destroyed = 0;
    SmartPtr<Resource> r(new NamedResource("k", &destroyed));
    EXPECT_EQ(static_cast<int>(r->getResourceType()), 1);
}

TEST(ResourceManager, NewRegistryKnowsNoKey) {
    const ResourceManager manager;
    for (const char* key : {"", "a", "font1"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(manager.hasResource(key));
    }
}

TEST(ResourceManager, LaterResourceWithSameKeyReplacesAndReleasesEarlier) {
    int destroyed = 0;
    InspectableManager manager;
    {
        SmartPtr<Resource> first(new NamedResource("k", &destroyed));
        manager.addResource(first);
        // One reference is held by the local pointer and one by the registry.
        EXPECT_EQ(first->getRefCount(), 2);
    }
    EXPECT_EQ(destroyed, 0);  // the registry keeps it alive
    // Nothing else holds the first resource now, so replacing its entry drops the last reference
    // and destroys it at once.
    manager.addResource(new NamedResource("k", &destroyed));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager.count(), 1u);
    EXPECT_TRUE(manager.hasResource("k"));
    // Keys are compared exactly: case and trailing blanks count.
    EXPECT_FALSE(manager.hasResource("K"));
    EXPECT_FALSE(manager.hasResource("k "));

    manager.addResource(new NamedResource("", &destroyed));
    EXPECT_TRUE(manager.hasResource(""));
    EXPECT_EQ(manager.count(), 2u);
}

TEST(ResourceManager, CopySharesResourcesAndThenDiverges) {
    int destroyed = 0;
    SmartPtr<Resource> shared(new NamedResource("a", &destroyed));
    InspectableManager original;
    original.addResource(shared);

    InspectableManager copy(original);
    // The local pointer and the two registries hold one reference each, so the copy shares the
    // resource and does not clone it.
    EXPECT_EQ(shared->getRefCount(), 3);
    EXPECT_TRUE(copy.hasResource("a"));
    copy.addResource(new NamedResource("b", &destroyed));
    EXPECT_TRUE(copy.hasResource("b"));
    EXPECT_FALSE(original.hasResource("b"));

    InspectableManager assigned;
    assigned.addResource(new NamedResource("c", &destroyed));
    assigned = original;
    EXPECT_EQ(destroyed, 1);  // "c" was released by the assignment
    EXPECT_TRUE(assigned.hasResource("a"));
    EXPECT_FALSE(assigned.hasResource("c"));
}

TEST(ResourceManager, EmptyPointerThrowsAndRegistersNothing) {
    int destroyed = 0;
    InspectableManager manager;
    manager.addResource(new NamedResource("a", &destroyed));
    EXPECT_THROW(manager.addResource(SmartPtr<Resource>()), Core::NullPointerException);
    // The failed call must leave the earlier entry and the size as they were.
    EXPECT_EQ(manager.count(), 1u);
    EXPECT_TRUE(manager.hasResource("a"));
    EXPECT_FALSE(manager.hasResource(""));
}

TEST(ResourceManager, DestructionReleasesEveryResource) {
    int destroyed = 0;
    {
        SmartPtr<ResourceManager> manager(new ResourceManager());
        manager->addResource(new NamedResource("a", &destroyed));
        manager->addResource(new NamedResource("b", &destroyed));
    }
    // The registry held the only references, so both resources go when the smart pointer releases
    // it.
    EXPECT_EQ(destroyed, 2);
}
