/*
 * Owns the scene's objects and takes them through creation, activation, frames and destruction,
 * calling component handlers at set points. objects_ holds the ownership, while the root lists and
 * each object's children are plain pointers that give its place. A tree is built detached, then
 * attach links it and refreshHierarchy runs onCreate and onActivate; onStart waits in startQueue_
 * for runStarts. Destroying only marks and queues, and flushDestroyed runs the last handlers and
 * frees the memory. Order numbers and handler lists are flagged when they go out of date and
 * rebuilt when next needed.
 */
#include "host/scene/world.h"

#include "host/input/input.h"
#include "host/loop/main_loop_queue.h"
#include "host/meta/class_info.h"
#include "host/meta/settings_table.h"
#include "host/platform/assert.h"
#include "host/platform/platform.h"
#include "host/scene/frame_system.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace host {

// Visits a parent before its children. A visitor that returns bool can answer false to skip
// everything below an object; a void visitor sees the whole tree. The child list is read after the
// visit, so children added by the visitor are walked too.
template <class Visit> void World::walkTree(SceneObject& root, Visit&& visit, Children children) {
    // An explicit stack: scene trees may be deeper than the call stack allows.
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if constexpr (std::is_same_v<std::invoke_result_t<Visit&, SceneObject&>, bool>) {
            if (!visit(*o)) continue; // false: not its descendants
        } else {
            visit(*o);
        }
        const auto& below = o->transform_.children_;
        // The stack is popped from the back, so children go in reversed to come out in order: for
        // A, B the pushes are B, A and A is visited first. The other branch pushes them as they
        // are and visits B first.
        if (children == Children::InOrder)
            stack.insert(stack.end(), below.rbegin(), below.rend());
        else
            stack.insert(stack.end(), below.begin(), below.end());
    }
}

World::World(Platform& platform, Preferences& prefs, AudioSystem& audio)
    : platform_(platform), prefs_(prefs), audio_(audio), scheduler_(*this), input_(std::make_unique<Input>()),
      settings_(std::make_unique<SettingsTable>()), mainLoop_(std::make_unique<MainLoopQueue>()) {}

World::~World() {
    freeAllObjects();
}

void World::attachSystems(Systems systems) {
    systems_ = std::move(systems);
}

void World::freeAllObjects() {
    // No handler runs at teardown.
    for (auto& object : objects_)
        for (auto& c : object->components_)
            scheduler_.cancelAll(*c);
    // The containers cleared below still refer to these objects, so nothing may use them until
    // this function is done.
    objects_.clear();
    roots_.clear();
    templateRoots_.clear();
    siblingsChanged();
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    startQueue_.clear();
    for (HandlerList* list : {&frames_, &physicsSteps_}) {
        list->members.clear();
        list->markStale();
    }
    timedDestroys_.clear();
    for (const auto& list : activeLists_)
        list->clear();
}

Log& World::log() const {
    return platform_.log;
}

int World::screenWidth() const {
    return input_->screenWidth();
}
int World::screenHeight() const {
    return input_->screenHeight();
}

// ---- objects -------------------------------------------------------------------------------------------

SceneObject& World::createDetached(std::string name, SceneObject* parent, bool isTemplate) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *object;
    // Remembers the object's slot in objects_, which lets freeObject remove it without a search.
    ref.storageIndex_ = objects_.size();
    ref.isTemplate_ = isTemplate;
    objects_.push_back(std::move(object));
    if (parent) {
        ref.transform_.parent_ = parent;
        parent->transform_.children_.push_back(&ref);
        // The parent's flag overrides the isTemplate argument, so a tree never mixes template and
        // live objects while it is built.
        ref.isTemplate_ = parent->isTemplate_;
    }
    return ref;
}

SceneObject& World::createObject(std::string name, SceneObject* parent) {
    SceneObject& object = createDetached(std::move(name), nullptr);
    attach(object, parent);
    return object;
}

// Stores the component with its object, class and handle set before any handler can see it. On a
// detached or template object that is all. On a live one it joins the handler lists and is
// refreshed, so onCreate and onActivate may run before this returns.
Component& World::addComponent(SceneObject& object, const ClassInfo& type) {
    std::unique_ptr<Component> made = type.create();
    Component& c = *made;
    c.object_ = &object;
    c.class_ = &type;
    c.handle_ = handles_.add(&c);
    object.components_.push_back(std::move(made));
    if (object.attached_ && !object.isTemplate_) {
        addToFrameLists(c);
        // The component was appended to the end of the handler lists, though its object may come
        // early in the scene, so the order has to be rebuilt.
        frameOrderDirty_ = true;
        if (type.hasContact || type.hasTrigger)
            for (FrameSystem* system : systems_.frame)
                system->listenerAdded(object);
        refreshComponent(c);
    }
    return c;
}

// Appends without looking for duplicates, so a component may be passed in once per filling of the
// lists; rebuildFrameLists clears them first.
void World::addToFrameLists(Component& c) {
    if (c.class_->hasFrame) frames_.members.push_back(&c);
    if (c.class_->hasPhysicsStep) physicsSteps_.members.push_back(&c);
    handlersChanged(c);
}

void World::handlersChanged(const Component& c) {
    if (c.class_->hasFrame) frames_.markStale();
    if (c.class_->hasPhysicsStep) physicsSteps_.markStale();
}

// The whole tree is linked before the first handler runs, so an onCreate in it finds every object
// in place.
void World::attach(SceneObject& root, SceneObject* parent) {
    link(root, parent);
    refreshHierarchy(root);
}

// Two passes rather than one attach per root: handlers of the first root can already find objects
// of the last one by path.
void World::attachAll(const std::vector<SceneObject*>& roots) {
    for (SceneObject* root : roots)
        link(*root, nullptr);
    for (SceneObject* root : roots)
        refreshHierarchy(*root);
}

void World::link(SceneObject& root, SceneObject* parent) {
    if (parent) {
        root.transform_.parent_ = parent;
        parent->transform_.children_.push_back(&root);
        frameOrderDirty_ = true;
        sceneOrderDirty_ = true;
    } else {
        roots_.push_back(&root);
    }
    // A new root's components come last in scene order, so they are appended; anything else re-sorts.
    walkTree(root, [this, parent](SceneObject& o) {
        o.attached_ = true;
        o.isTemplate_ = false;
        // Carries on from the last number: after 0 to 4, a new root with two children gets 5, 6
        // and 7, and no renumbering is needed. Under a parent the numbers would fall in the
        // middle, so sceneOrderEpoch assigns them later.
        if (!parent) o.sceneOrder_ = nextSceneOrder_++;
        for (auto& c : o.components_)
            addToFrameLists(*c);
    });
}

// Template objects count as attached but join no handler list and are not refreshed. The checks on
// isTemplate_ elsewhere keep them dormant, and copy makes live objects from them.
void World::attachTemplate(SceneObject& root) {
    templateRoots_.push_back(&root);
    walkTree(root, [](SceneObject& o) {
        o.attached_ = true;
        o.isTemplate_ = true;
    });
}

// Frees a tree from the bottom up without running a handler. It does not take the root out of the
// list that holds it, so the caller has to do that, as clearScene does by clearing templateRoots_.
void World::discardDetached(SceneObject& root) {
    for (SceneObject* child : std::vector<SceneObject*>(root.transform_.children_))
        discardDetached(*child);
    for (auto& c : root.components_)
        handles_.release(c->handle_);
    freeObject(root);
    siblingsChanged();
}

// Fills the gap with the last object, so removal takes constant time. With five objects, freeing
// index 1 moves index 4 there, and its storageIndex_ must follow or a later free would remove the
// wrong object. The order of objects_ therefore carries no meaning.
void World::freeObject(SceneObject& object) {
    std::size_t index = object.storageIndex_;
    if (index + 1 != objects_.size()) {
        std::swap(objects_[index], objects_.back());
        objects_[index]->storageIndex_ = index;
    }
    objects_.pop_back(); // destroys the object and its components
}

namespace {
// Pairs the handles of a source tree with those of its copy. An id that was never added comes back
// unchanged, so references within the tree move to the copy while those pointing outside keep
// their target.
struct CopyMap {
    std::unordered_map<std::uint64_t, HandleId> ids;
    // The index takes the upper half and the generation the lower: index 2 with generation 5
    // becomes 0x200000005. Both are needed to tell apart two handles that used the same index.
    static std::uint64_t key(HandleId id) { return (std::uint64_t(id.index) << 32) | id.generation; }
    void add(HandleId from, HandleId to) { ids[key(from)] = to; }
    [[nodiscard]] HandleId map(HandleId id) const {
        auto it = ids.find(key(id));
        return it == ids.end() ? id : it->second;
    }
};
} // namespace

SceneObject& World::copy(const SceneObject& source, Vector3 position, Quaternion rotation,
                         SceneObject* parent) {
    // A copy whose own template field points at an ancestor copies the copier, and so doubles with every
    // use; the budget stops that before memory runs out.
    std::size_t size = 0;
    // Counts the objects to be copied and stops as soon as the budget is passed. Nothing has been
    // created yet, so a refusal leaves the world unchanged. With a budget of 1000 and 998 objects,
    // a tree of two still fits and a tree of three throws.
    std::vector<const SceneObject*> pending{&source};
    while (!pending.empty() && objects_.size() + size <= objectBudget_) {
        const SceneObject* o = pending.back();
        pending.pop_back();
        ++size;
        for (const SceneObject* child : o->transform_.children_)
            if (!child->destroyed_) pending.push_back(child);
    }
    if (objects_.size() + size > objectBudget_) throw ObjectBudgetExceeded{};

    CopyMap map;
    std::vector<Component*> made;
    auto clone = [&](auto& self, const SceneObject& from, SceneObject* into) -> SceneObject& {
        SceneObject& to = createDetached(from.name_, into);
        // The source may be a template, but what comes out is meant to live in the scene.
        to.isTemplate_ = false;
        to.tag_ = from.tag_;
        to.activeSelf_ = from.activeSelf_;
        to.transform_.localPosition_ = from.transform_.localPosition_;
        to.transform_.localRotation_ = from.transform_.localRotation_;
        to.transform_.localScale_ = from.transform_.localScale_;
        map.add(from.handle_, to.handle_);
        for (const auto& c : from.components_) {
            // Components and children already marked as destroyed are left out, since a clone
            // would bring them back to life.
            if (c->destroyed_) continue;
            std::unique_ptr<Component> copied = c->class_->clone(*c);
            copied->object_ = &to;
            copied->class_ = c->class_;
            copied->handle_ = handles_.add(copied.get());
            map.add(c->handle_, copied->handle_);
            made.push_back(copied.get());
            to.components_.push_back(std::move(copied));
        }
        for (const SceneObject* child : from.transform_.children_)
            if (!child->destroyed_) self(self, *child, &to);
        return to;
    };
    SceneObject& root = clone(clone, source, nullptr);

    // Remapping waits until the whole tree is cloned, because a component may refer to an object
    // that is cloned after it and has no entry in the map before then.
    RefRemap remap{[&map](HandleId id) { return map.map(id); }};
    for (Component* c : made)
        for (const FieldInfo& f : c->class_->fields)
            if (f.remap) f.remap(f.access(*c), remap);

    // The pose is in place before any handler of the copy runs.
    if (parent) {
        // The requested pose is in world space and is converted for the parent. The scale stays
        // the source's local one, so a copy under a parent of scale 2 appears twice as large as
        // under an unscaled one.
        root.transform_.localPosition_ = parent->transform_.inverseTransformPoint(position);
        root.transform_.localRotation_ = (parent->transform_.rotation().inverse() * rotation).normalized();
    } else {
        root.transform_.localPosition_ = position;
        root.transform_.localRotation_ = rotation.normalized();
    }
    root.transform_.markMoved();
    attach(root, parent);
    return root;
}

SceneObject& World::copy(const SceneObject& source) {
    return copy(source, source.transform_.position(), source.transform_.rotation());
}

Component& World::copyComponentOwner(const Component& component, Vector3 position, Quaternion rotation) {
    // The copy's matching component sits at the same place in the same tree.
    std::vector<std::size_t> route;
    const SceneObject* o = component.object_;
    std::size_t componentIndex = 0;
    while (o->components_[componentIndex].get() != &component) {
        ++componentIndex;
        HOST_ASSERT(componentIndex < o->components_.size(),
                    "a " + component.classInfo().name +
                        " copied with its object is not among the components of '" + o->path() + "'");
    }
    const SceneObject* root = o;
    while (root->transform_.parent_) {
        const auto& siblings = root->transform_.parent_->transform_.children_;
        route.push_back(std::size_t(std::find(siblings.begin(), siblings.end(), root) - siblings.begin()));
        root = root->transform_.parent_;
    }
    SceneObject* target = &copy(*root, position, rotation);
    // The route was recorded from the object up to its root, so it is followed backwards: {2, 0}
    // means child 0 of the root, then child 2 of that.
    for (auto it = route.rbegin(); it != route.rend(); ++it)
        target = target->transform_.children_[*it];
    return *target->components_[componentIndex];
}

void World::setParent(SceneObject& object, SceneObject* parent) {
    // The list has to be found before parent_ changes, since siblingsOf picks it by the current
    // parent.
    auto& from = siblingsOf(object);
    from.erase(std::remove(from.begin(), from.end(), &object), from.end());
    siblingsChanged();
    object.transform_.parent_ = parent;
    if (parent)
        parent->transform_.children_.push_back(&object);
    else
        (object.isTemplate_ ? templateRoots_ : roots_).push_back(&object);
    frameOrderDirty_ = true;
    sceneOrderDirty_ = true;
    // The new parent may be active where the old one was not, or the reverse, so handlers can run
    // inside this call.
    if (object.attached_ && !object.isTemplate_) refreshHierarchy(object);
}

// ---- activation ----------------------------------------------------------------------------------------

void World::setActive(SceneObject& object, bool active) {
    // activeSelf_ is only the object's own switch. Turning it on under an inactive parent runs
    // nothing yet; the handlers follow when the parent becomes active and refreshHierarchy reaches
    // this object.
    if (object.activeSelf_ == active) return;
    object.activeSelf_ = active;
    if (object.attached_ && !object.isTemplate_) refreshHierarchy(object);
}

// Setting the same value again does no harm, because refreshComponent compares the resulting state
// with active_ before it calls a handler.
void World::setEnabled(Component& component, bool enabled) {
    component.enabled_ = enabled;
    if (component.object_->attached_ && !component.object_->isTemplate_) refreshComponent(component);
}

void World::refreshHierarchy(SceneObject& object) {
    SceneObject* parent = object.transform_.parent_;
    const bool active = object.activeSelf_ && !object.destroyed_ && (!parent || parent->activeInHierarchy_);
    // The objects below depend on this one only through activeInHierarchy_, so if it has not
    // changed there is nothing to update further down.
    if (active == object.activeInHierarchy_) return;
    object.activeInHierarchy_ = active;
    // Handlers may add components, re-parent or toggle objects; every step re-reads the current state.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        refreshComponent(c);
        // Work scheduled by a component ends when its object goes inactive. Disabling the
        // component alone does not pass here and leaves that work scheduled.
        if (!object.activeInHierarchy_) scheduler_.cancelAll(c);
    }
    // Works on a copy because handlers may edit the child list. A child that was moved away in the
    // meantime is skipped, as its own setParent has refreshed it under the new parent.
    const std::vector<SceneObject*> children = object.transform_.children_;
    for (SceneObject* child : children)
        if (child->transform_.parent_ == &object) refreshHierarchy(*child);
}

void World::refreshComponent(Component& c) {
    SceneObject& object = *c.object_;
    // onCreate depends on the object alone, so a disabled component gets it too. The flag is set
    // before the call, so a refresh triggered from within onCreate cannot run it a second time.
    if (object.activeInHierarchy_ && !c.destroyed_ && !c.created_) {
        c.created_ = true;
        runAs(c, [&c] { c.onCreate(); });
    }
    // Worked out after onCreate, which may itself have disabled or destroyed the component or
    // switched its object off.
    const bool active = c.enabled_ && object.activeInHierarchy_ && !c.destroyed_;
    if (active == c.active_) return;
    // The state changes before the handler runs, so a nested refresh from the handler compares
    // against the new value and does not repeat the call.
    setComponentActive(c, active);
    if (active) {
        runAs(c, [&c] { c.onActivate(); });
        // onActivate may have switched the component off again, in which case it is not queued.
        // startQueued_ prevents a second entry when it is toggled several times before runStarts.
        if (c.active_ && !c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.emplace_back(&c, c.handle_);
        }
    } else {
        runAs(c, [&c] { c.onDeactivate(); });
    }
}

// ---- destruction ---------------------------------------------------------------------------------------

void World::markDestroyed(SceneObject& object) {
    // Marks the object and all below it at once and runs no handler. Releasing the handles cuts
    // off references made through them, while the memory stays until flushDestroyed.
    object.destroyed_ = true;
    handles_.release(object.handle_);
    for (auto& c : object.components_) {
        // active_ is left true so that the flush still knows to call onDeactivate.
        // setComponentActive is therefore not used here, and the lists have to be marked stale by
        // hand.
        if (c->active_)
            for (ActiveComponents* list : listsOf(*c))
                list->stale_ = true;
        c->destroyed_ = true;
        handlersChanged(*c);
        handles_.release(c->handle_);
        scheduler_.cancelAll(*c);
    }
    for (SceneObject* child : object.transform_.children_)
        markDestroyed(*child);
}

void World::destroy(SceneObject& object) {
    // An object already marked is in the queue itself or lies below one that is, so a repeated
    // call adds nothing.
    if (object.destroyed_) return;
    markDestroyed(object);
    destroyQueue_.push_back(&object);
}

void World::destroy(Component& component) {
    if (component.destroyed_) return;
    // As in markDestroyed, active_ stays set for the later onDeactivate and only the lists are
    // told.
    if (component.active_)
        for (ActiveComponents* list : listsOf(component))
            list->stale_ = true;
    component.destroyed_ = true;
    handlersChanged(component);
    handles_.release(component.handle_);
    scheduler_.cancelAll(component);
    componentDestroyQueue_.push_back(&component);
}

// onDestroy is the counterpart of onCreate: a component whose object was never active gets
// neither. The flag is set first and stays set, which covers a component queued both alone and
// with its object.
void World::runDestroyHandler(Component& c) {
    if (c.destroyHandled_) return;
    c.destroyHandled_ = true;
    if (c.created_) runAs(c, [&c] { c.onDestroy(); });
}

void World::flushDestroyed() {
    std::vector<Component*> finishedComponents;
    std::vector<SceneObject*> finishedObjects;
    // Handlers that run here may destroy more; repeat until nothing is left.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Component*> components;
        // Swapping empties the queue before any handler runs, so new entries land in the member
        // and are taken up in the next round instead of changing the vector being walked.
        components.swap(componentDestroyQueue_);
        for (Component* c : components) {
            endDestroyedComponent(*c);
            finishedComponents.push_back(c);
        }
        std::vector<SceneObject*> objects;
        objects.swap(destroyQueue_);
        for (SceneObject* root : objects) {
            endDestroyedTree(*root);
            finishedObjects.push_back(root);
        }
    }
    if (finishedComponents.empty() && finishedObjects.empty()) return;
    // Memory is released only after the last handler has returned, so handlers of later rounds can
    // still touch objects finished in earlier ones.
    freeFinished(finishedComponents, finishedObjects);
}

void World::endDestroyedComponent(Component& c) {
    if (c.active_) {
        setComponentActive(c, false);
        runAs(c, [&c] { c.onDeactivate(); });
    }
    runDestroyHandler(c);
    // Repeated after the handlers, as onDeactivate or onDestroy may have scheduled something new.
    scheduler_.cancelAll(c);
}

void World::endDestroyedTree(SceneObject& root) {
    std::vector<SceneObject*> tree;
    walkTree(root, [&tree](SceneObject& o) { tree.push_back(&o); });
    // Handlers may add components to these objects, so the lists are walked by index.
    for (SceneObject* o : tree) {
        // With this off, refreshComponent neither creates nor activates a component that a handler
        // adds to this object.
        o->activeInHierarchy_ = false;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!c->active_) continue;
            setComponentActive(*c, false);
            runAs(*c, [c] { c->onDeactivate(); });
        }
    }
    // Starts only once the first pass is through, so each onDestroy finds the components of the
    // whole tree already deactivated.
    for (SceneObject* o : tree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            c->destroyed_ = true; // also what a handler added to the dying object
            handles_.release(c->handle_);
            runDestroyHandler(*c); // once, even if the component was destroyed on its own too
            scheduler_.cancelAll(*c);
        }
}

void World::freeFinished(const std::vector<Component*>& components, const std::vector<SceneObject*>& roots) {
    auto gone = [](Component* c) { return c->destroyed_; };
    for (HandlerList* list : {&frames_, &physicsSteps_}) {
        // This has to come before any freeing, since the test reads destroyed_ from the components
        // themselves.
        std::erase_if(list->members, gone);
        list->markStale();
    }
    for (Component* c : components) {
        if (c->object_->destroyed_) continue; // freed with its object below
        auto& list = c->object_->components_;
        list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }),
                   list.end());
    }
    // One root may lie inside another's tree, as when a child is destroyed and then its parent.
    // Taking both out of their lists first means the parent's walk no longer reaches the child,
    // and it is freed just once. The parents must also still exist here, because siblingsOf reads
    // them.
    unlinkAll(roots);
    for (SceneObject* root : roots) {
        std::vector<SceneObject*> tree;
        // The tree is gathered before anything is freed, because the walk reads the child lists of
        // the objects it passes.
        walkTree(
            *root, [&tree](SceneObject& o) { tree.push_back(&o); }, Children::LastFirst);
        for (SceneObject* o : tree)
            freeObject(*o);
    }
}

void World::unlinkAll(const std::vector<SceneObject*>& roots) {
    // One pass over each list they leave: thousands of roots going in one frame cost their lists once.
    const std::unordered_set<const SceneObject*> leaving(roots.begin(), roots.end());
    std::vector<std::vector<SceneObject*>*> lists;
    lists.reserve(roots.size());
    for (const SceneObject* root : roots)
        lists.push_back(&siblingsOf(*root));
    // Sorting only serves std::unique, which removes neighbouring repeats; the order of the
    // addresses has no meaning. Three roots with the same parent leave one list to go through.
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    for (std::vector<SceneObject*>* list : lists)
        std::erase_if(*list, [&leaving](const SceneObject* o) { return leaving.contains(o); });
    siblingsChanged();
}

// Returns the list that should hold the object at its present place. Roots are told apart by
// isTemplate_, so both that flag and parent_ must still match the list the object is in.
std::vector<SceneObject*>& World::siblingsOf(const SceneObject& object) {
    SceneObject* parent = object.transform_.parent_;
    return parent ? parent->transform_.children_ : (object.isTemplate_ ? templateRoots_ : roots_);
}

int World::sameNamedBefore(const SceneObject& object) const {
    const SceneObject* parent = object.transform_.parent_;
    const std::vector<SceneObject*>& siblings =
        parent ? parent->transform_.children_ : (object.isTemplate_ ? templateRoots_ : roots_);
    // Counts are kept per sibling list: for children on the parent, created on first use, and for
    // the two root lists on the world itself. A negative answer leads to the plain count below.
    SiblingNames* names = &(object.isTemplate_ ? templateNames_ : rootNames_);
    if (parent) {
        if (!parent->childNames_) parent->childNames_ = std::make_unique<SiblingNames>();
        names = parent->childNames_.get();
    }
    const int counted = names->before(object, siblings, siblingEpoch_);
    if (counted >= 0) return counted;
    // Not among them (still being built): every same-named sibling comes before it.
    return int(std::count_if(siblings.begin(), siblings.end(),
                             [&object](const SceneObject* s) { return s->name_ == object.name_; }));
}

void World::destroy(SceneObject& object, double delay) {
    // A negative delay counts as 0. The target is held as a Ref, so an object destroyed earlier by
    // other means is simply passed over, and nextTimedDestroy_ keeps the earliest deadline so that
    // most checks need no scan.
    const double deadline = time_.time() + std::max(0.0, delay);
    timedDestroys_.push_back({deadline, Ref<SceneObject>(&object)});
    nextTimedDestroy_ = std::min(nextTimedDestroy_, deadline);
}

void World::clearScene() {
    clearingScene_ = true;
    // A handler that makes an object whenever one goes could keep this going; a few rounds are plenty.
    constexpr int kRounds = 8;
    bool more = true;
    // Each round destroys the roots that are not kept, and another follows only if it found some.
    // When handlers create nothing, the second round finds no root and ends the loop.
    for (int round = 0; more && round < kRounds; ++round) {
        more = false;
        for (SceneObject* root : std::vector<SceneObject*>(roots_))
            if (!root->keptAcrossLoads_ && !root->destroyed_) {
                destroy(*root);
                more = true;
            }
        flushDestroyed();
    }
    clearingScene_ = false;
    // Templates go after the live objects, since handlers in the rounds above may still copy from
    // them. They never ran, so they are discarded without handlers.
    for (SceneObject* root : std::vector<SceneObject*>(templateRoots_))
        discardDetached(*root);
    templateRoots_.clear();
    siblingsChanged();
    settings_->clear();
    // Drops entries whose handle no longer leads to the component. Those of kept objects stay, so
    // their onStart still comes.
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(),
                                     [this](const auto& e) { return handles_.get(e.second) != e.first; }),
                      startQueue_.end());
    // Objects kept across the load keep their delayed destruction.
    timedDestroys_.erase(std::remove_if(timedDestroys_.begin(), timedDestroys_.end(),
                                        [](const TimedDestroy& t) { return !t.target; }),
                         timedDestroys_.end());
}

// ---- lookup --------------------------------------------------------------------------------------------

namespace {
// "Name" or "Name[k]": the k-th sibling of that name.
SceneObject* pick(const std::vector<SceneObject*>& siblings, std::string_view part) {
    // A plain name means k = 0, the first match. For "Door[1]" the first live Door lowers k to 0
    // and the second is returned.
    std::size_t k = 0;
    if (!part.empty() && part.back() == ']') {
        std::size_t open = part.rfind('[');
        if (open == std::string_view::npos) return nullptr;
        // Takes what lies between the brackets: in "Door[12]" the bracket is at 4 and the size is
        // 8, so two characters from position 5 give "12".
        std::string_view digits = part.substr(open + 1, part.size() - open - 2);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
        // The digits must be used up completely, so "Door[]", "Door[1x]" and a number too large
        // for k all find nothing.
        if (ec != std::errc() || end != digits.data() + digits.size()) return nullptr;
        part = part.substr(0, open);
    }
    // k drops only on a live sibling with the right name, because the earlier conditions
    // short-circuit; destroyed ones do not use up an index.
    for (SceneObject* s : siblings)
        if (!s->destroyed() && s->name() == part && k-- == 0) return s;
    return nullptr;
}

// Splits the path at slashes and lets step choose the next object, ending with null at the first
// part that is not found. Empty parts and "." are skipped, so "a//b/./c" takes the steps a, b, c,
// and an empty path returns start.
template <class Step> SceneObject* walk(std::string_view path, SceneObject* start, Step&& step) {
    SceneObject* at = start;
    bool first = true;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        at = step(at, part, first);
        first = false;
        if (!at) return nullptr;
    }
    return at;
}
} // namespace

// Accepts absolute paths only. The walk starts from null, which stands for the level above the
// roots, so the first part is looked up among them and "/" alone gives null.
SceneObject* World::findPath(const std::vector<SceneObject*>& roots, std::string_view path) {
    if (path.empty() || path.front() != '/') return nullptr;
    return walk(path.substr(1), nullptr,
                [&roots](SceneObject* at, std::string_view part, bool) -> SceneObject* {
                    return pick(at ? at->transform().children() : roots, part);
                });
}

SceneObject* World::find(std::string_view path) const {
    return findPath(roots_, path);
}

SceneObject* World::findRelative(const SceneObject& from, std::string_view path) const {
    if (!path.empty() && path.front() == '/') return find(path);
    SceneObject* start = const_cast<SceneObject*>(&from);
    return walk(path, start, [](SceneObject* at, std::string_view part, bool) -> SceneObject* {
        // A root has no parent, so going up from it gives null and the whole lookup fails.
        if (part == "..") return at->transform().parent();
        return pick(at->transform().children(), part);
    });
}

SceneObject* World::findTemplate(std::string_view name) const {
    return pick(templateRoots_, name);
}

SceneObject* World::findWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    forEachObject([&](SceneObject& o) {
        // The walk cannot be stopped from here, so the first match is kept and later ones are
        // ignored. Inactive objects are searched too.
        if (!found && o.tag() == tag) found = &o;
    });
    return found;
}

void World::forEachObject(const std::function<void(SceneObject&)>& f) const {
    // The copied list lets f add roots without disturbing the loop; roots added that way are not
    // visited in this call.
    for (SceneObject* root : std::vector<SceneObject*>(roots_))
        walkTree(*root, [&f](SceneObject& o) {
            if (o.destroyed_) return false; // nor what lies below it
            f(o);
            return true;
        });
}

// ---- the systems' lists ---------------------------------------------------------------------------------

void World::setComponentActive(Component& c, bool active) {
    c.active_ = active;
    if (active) ++c.activations_;
    handlersChanged(c);
    // Only a component that has already started is announced here. One still waiting for onStart
    // is reported to the handler lists by runStarts once started_ is set.
    if (active && c.started_) {
        if (c.class_->hasFrame) frames_.noteActivated();
        if (c.class_->hasPhysicsStep) physicsSteps_.noteActivated();
    }
    // A newly active component is added at once, while one that goes inactive only marks the list
    // stale and is not searched for here.
    for (ActiveComponents* list : listsOf(c))
        if (active)
            list->add(c);
        else
            list->stale_ = true;
}

// The first component of a class is tested against every list, and later ones of that class reuse
// the answer. The returned reference points into the cache, which active() clears, so it must not
// be kept across a call that may create a list.
const std::vector<ActiveComponents*>& World::listsOf(const Component& c) const {
    auto it = listsOfClass_.find(c.class_);
    if (it != listsOfClass_.end()) return it->second;
    std::vector<ActiveComponents*> lists;
    for (const auto& list : activeLists_)
        if (list->type_->isInstance(c)) lists.push_back(list.get());
    return listsOfClass_.emplace(c.class_, std::move(lists)).first->second;
}

void World::retestActive(const Component& component) {
    for (ActiveComponents* list : listsOf(component))
        ++list->retests_;
}

ActiveComponents& World::active(const ClassInfo& type) const {
    for (const auto& list : activeLists_)
        if (list->type_ == &type) return *list;
    auto list = std::make_unique<ActiveComponents>(type);
    list->world_ = const_cast<World*>(this);
    // Only the first request for a type pays for this scan; from then on setComponentActive adds
    // to the list. The lists are held by pointer, so a returned reference stays valid as more
    // types are added.
    for (const auto& object : objects_)
        for (const auto& c : object->components_)
            if (c->active_ && type.isInstance(*c)) list->add(*c);
    activeLists_.push_back(std::move(list));
    listsOfClass_.clear(); // classes seen before may belong to the new list too
    return *activeLists_.back();
}

// Renumbers on demand, so many re-parentings between two reads cost one pass. The epoch rises only
// with a renumbering: whoever stored it can compare to see whether an order built on the old
// numbers still holds.
std::uint64_t World::sceneOrderEpoch() const {
    if (sceneOrderDirty_) {
        nextSceneOrder_ = 0;
        for (SceneObject* root : roots_)
            numberInSceneOrder(*root);
        ++sceneOrderEpoch_;
        sceneOrderDirty_ = false;
    }
    return sceneOrderEpoch_;
}

void World::numberInSceneOrder(SceneObject& root) const {
    walkTree(root, [this](SceneObject& o) { o.sceneOrder_ = nextSceneOrder_++; });
}

void World::reportAppState(bool foreground) {
    // The systems are told immediately, while components hear of it only when runFrame drains the
    // main-loop queue.
    for (FrameSystem* system : systems_.frame)
        system->appStateReported(foreground);
    mainLoop_->post([this, foreground] {
        // Compared when the queued call runs, not when it is posted, so reports are judged in
        // their order and a repeated one has no effect.
        if (foreground_ == foreground) return;
        foreground_ = foreground;
        // Handlers may create or destroy objects, so the listeners are gathered first. A component
        // that is gone by its turn gives null and is skipped.
        std::vector<Ref<Component>> listeners;
        for (auto& object : objects_)
            for (auto& c : object->components_)
                if (c->active_ && !c->destroyed_) listeners.emplace_back(c.get());
        for (const Ref<Component>& ref : listeners)
            if (Component* c = ref.get()) runAs(*c, [c, foreground] { c->onAppState(foreground); });
    });
}

// ---- singletons ----------------------------------------------------------------------------------------

Component* World::singletonOf(const std::type_info& type) const {
    // Compares the type_info values rather than their addresses, since one type may have several
    // such objects. The component is held by Ref, so a destroyed one comes back as null.
    for (const auto& [registered, component] : singletons_)
        if (*registered == type) return component.get();
    return nullptr;
}

// There is one entry per type, and a later component takes the place of the earlier.
void World::setSingletonOf(const std::type_info& type, Component& component) {
    for (auto& [registered, held] : singletons_)
        if (*registered == type) {
            held = Ref<Component>(&component);
            return;
        }
    singletons_.emplace_back(&type, Ref<Component>(&component));
}

// ---- the frame -----------------------------------------------------------------------------------------

void World::runFrame(double unscaledSeconds) {
    HOST_ASSERT(!inFrame_,
                std::string("World::runFrame was called from inside a frame: a handler or a system ran "
                            "the world's frame again, which would run every pass inside another"));
    inFrame_ = true;
    time_.beginFrame(unscaledSeconds);
    for (FrameSystem* system : systems_.frame)
        system->beforeFrame();
    // What became active since the last frame (a scene loaded at its end) starts before any input reaches
    // it; what input and the main-loop queue switch on starts after them.
    runStarts();
    for (FrameSystem* system : systems_.frame)
        system->dispatchInput();
    mainLoop_->drain();
    runStarts();
    runPhysicsSteps();
    runFrames();
    scheduler_.runDue();
    runTimedDestroys();
    // Comes after all the handler passes above, so what they destroyed is freed in this same frame
    // and afterFrame no longer meets it.
    flushDestroyed();
    for (FrameSystem* system : systems_.frame)
        system->afterFrame();
    input_->endFrame();
    time_.endFrame();
    inFrame_ = false;
}

void World::runStarts() {
    // Components started here may activate others; they start in the same pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i].first; // a plain variable, which every compiler lets a lambda capture
        // The pointer may lead to freed memory, so it is checked against its handle before
        // anything is read through it.
        if (handles_.get(startQueue_[i].second) != c) continue;
        c->startQueued_ = false;
        // A component that went inactive leaves the queue unstarted. As startQueued_ is already
        // cleared, its next activation queues it again.
        if (!c->active_ || c->started_) continue;
        // Set before the handler, so switching the component off and on inside onStart does not
        // queue a second start.
        c->started_ = true;
        handlersChanged(*c);
        runAs(*c, [c] { c->onStart(); });
    }
    startQueue_.clear();
}

void World::runPhysicsSteps() {
    // A frame may hold no step or several, as time_ decides. Handlers run before the systems'
    // fixedStep, so what they change is taken up in the same step. Nothing is freed between steps;
    // objects destroyed in one wait for the flush.
    while (time_.takeFixedStep()) {
        time_.setInPhysicsStep(true);
        physicsSteps_.run(*this);
        for (FrameSystem* system : systems_.frame)
            system->fixedStep(Time::kFixedStep);
        time_.setInPhysicsStep(false);
    }
}

void World::rebuildFrameLists() {
    // Both lists are emptied and filled again by walking the scene, which puts handlers into tree
    // order and avoids double entries. Objects marked as destroyed are passed over with all that
    // lies below them.
    frames_.members.clear();
    physicsSteps_.members.clear();
    forEachObject([this](SceneObject& o) {
        for (auto& c : o.components_)
            if (!c->destroyed_) addToFrameLists(*c);
    });
    frameOrderDirty_ = false;
}

void World::runFrames() {
    if (frameOrderDirty_) rebuildFrameLists();
    // Components added during the pass run from the next frame.
    frames_.run(*this);
}

void World::runTimedDestroys() {
    if (timedDestroys_.empty() || time_.timeScale() <= 0) return;
    // The small margin absorbs rounding in the summed frame times: a deadline of 2.0 is met at
    // time 1.9999995 instead of one frame later.
    const double now = time_.time() + 1e-6;
    if (nextTimedDestroy_ > now) return;
    std::vector<TimedDestroy> due;
    // Moves what is not yet due to the front and keeps the order within both parts: at time 3 the
    // deadlines 5, 1, 7, 2 become 5, 7 and then 1, 2. Due objects are thus destroyed in the order
    // they were requested.
    auto split = std::stable_partition(timedDestroys_.begin(), timedDestroys_.end(),
                                       [now](const TimedDestroy& t) { return t.deadline > now; });
    due.assign(split, timedDestroys_.end());
    timedDestroys_.erase(split, timedDestroys_.end());
    // The old minimum has just been used up, so it is found again among the rest; with none left
    // it stays infinite and the early return above applies.
    nextTimedDestroy_ = std::numeric_limits<double>::infinity();
    for (const TimedDestroy& t : timedDestroys_)
        nextTimedDestroy_ = std::min(nextTimedDestroy_, t.deadline);
    for (const TimedDestroy& t : due)
        if (SceneObject* o = t.target.get()) destroy(*o);
}

// ---- calls and faults ----------------------------------------------------------------------------------

void World::invoke(Component& component, const OperationInfo& op, const Args& args) {
    // A plain operation runs to its end inside runAs. A routine is only built there, and
    // startRoutine then takes it over for the component.
    if (op.isRoutine) {
        Routine routine;
        runAs(component, [&] { routine = op.make(component, args); });
        component.startRoutine(std::move(routine));
    } else {
        runAs(component, [&] { op.invoke(component, args); });
    }
}

void World::invoke(Component& component, const OperationInfo& op, const Arg& arg) {
    invoke(component, op, Args{arg, {}});
}

void World::reportError(Component& component, const std::exception_ptr& error) {
    // Rethrowing is how the type behind an exception_ptr is found; the specific kinds are caught
    // before the general ones.
    try {
        std::rethrow_exception(error);
    } catch (const MissingReference& missing) {
        reportMissing(component, missing.ref, missing.targetKind);
    } catch (const ObjectBudgetExceeded&) {
        // A runaway copier can be refused many times in a frame, so only the first refusal of each
        // frame is logged.
        if (budgetReportedFrame_ == time_.frameCount()) return;
        budgetReportedFrame_ = time_.frameCount();
        log().write("object budget " + std::to_string(objectBudget_) +
                    " reached: copies refused this frame, the first by " + component.classInfo().name +
                    " on '" + component.object().name() + "'");
    } catch (const std::exception& e) {
        log().write("error in " + component.classInfo().name + " on '" + component.object().name() +
                    "': " + e.what());
    } catch (...) {
        log().write("error in " + component.classInfo().name + " on '" + component.object().name() + "'");
    }
}

void World::reportMissing(Component& component, const void* ref, const char* kind) {
    // Name the field that holds the reference: first the running component's, then anyone's.
    auto locate = [ref](Component& c, std::string& name) {
        for (const FieldInfo& f : c.class_->fields) {
            std::string where;
            if (f.locate && f.locate(f.access(c), ref, where)) {
                name = c.class_->name + "." + f.name + where + " on '" + c.object_->name() + "'";
                return true;
            }
        }
        return false;
    };
    std::string name;
    if (!locate(component, name))
        for (auto& object : objects_) {
            for (auto& c : object->components_)
                if (locate(*c, name)) break;
            // The break above leaves only the inner loop, so a filled name is what ends the search
            // over the objects.
            if (!name.empty()) break;
        }
    // No field holds the reference, as can happen with a local variable, so the message falls back
    // to the running component and the kind of target.
    if (name.empty())
        name = component.classInfo().name + " (" + kind + ") on '" + component.object().name() + "'";
    log().write("missing reference: " + name);
}

} // namespace host
