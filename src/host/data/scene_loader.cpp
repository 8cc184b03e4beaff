/*
 * Reads scene JSON into a world in two passes and lets the result in only once the whole text has
 * been accepted. loadText() parses the text and hands the root to a Load, whose run() first builds
 * detached objects with their components, then reads the components' fields, by which time the
 * targets of references exist. Field types call back into Load through FieldReader and share its
 * current value, JSON path and first error. A passed run ends in commit(), a failed one in
 * discard(). setField() uses the same readers for one field of a live component, with names looked
 * up in the live scene.
 */
#include "host/data/scene_loader.h"

#include "host/audio/audio_clip.h"
#include "host/audio/audio_system.h"
#include "host/data/json_path.h"
#include "host/data/json_syntax.h"
#include "host/meta/binding.h"
#include "host/meta/class_registry.h"
#include "host/meta/field_reader.h"
#include "host/meta/settings_record.h"
#include "host/meta/settings_table.h"
#include "host/platform/file_reader.h"
#include "host/scene/scene_builder.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"

#include <simdjson.h>

#include <set>

namespace host {

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

// The highest "objectBudget" a file may ask for: 10000000 is accepted, 10000001 is refused.
constexpr std::int64_t kMaxObjectBudget = 10'000'000;

// A component that the first pass has added to its object and whose fields wait for the second,
// when references can be resolved.
struct PendingComponent {
    // Belongs to its object, not to this entry, and may not be used once discard() has run.
    Component* component;
    // A view into the parser's document, so the parser must outlive the Load and may not parse
    // anything else meanwhile.
    object json;
    // A copy taken when the component was built, such as $.objects[2].components[0]; path_ itself
    // has moved on by the second pass.
    JsonPath path;
};

/// One load: the objects built so far (detached until the whole file has passed), and the first error.
class Load final : public FieldReader {
  public:
    // `file` serves only as the prefix of error messages: the file's name for a load, the field's
    // name for a live write.
    Load(World& world, std::string file) : world_(world), builder_(world), file_(std::move(file)) {}

    /// Reads one value into a live component's field (the runner's `set`).
    bool writeLive(Component& component, const FieldInfo& field, element e) {
        // Switches the lookups of settings, templates and absolute paths from this load's own
        // lists, which stay empty here, to the live world.
        live_ = true;
        holder_ = &component.object();
        value_ = e;
        // The hook below runs only after a successful read, so it never reacts to a refused value.
        if (!field.read(*this, field.access(component))) return false;
        if (field.afterWrite) field.afterWrite(component);
        return true;
    }

    // The order matters: the budget is known before objects are counted, the count passes before
    // anything is built, and all objects exist before any component field is read. On false, the
    // caller takes error() and calls discard().
    bool run(element root) {
        object top;
        if (root.get_object().get(top) != simdjson::SUCCESS)
            return fail("an object with \"name\" and \"objects\"");
        if (!checkKeys(top, {"name", "settings", "objects", "templates", "objectBudget"})) return false;
        if (!key(top, "objectBudget", false, [&](element e) {
                std::int64_t n;
                if (e.get_int64().get(n) != simdjson::SUCCESS || n < 1 || n > kMaxObjectBudget)
                    return fail("a number of objects from 1 to " + std::to_string(kMaxObjectBudget));
                objectBudget_ = std::size_t(n);
                return true;
            }))
            return false;
        std::string_view name;
        if (!key(top, "name", true, [&](element e) {
                if (e.get_string().get(name) != simdjson::SUCCESS) return fail("a string");
                return true;
            }))
            return false;
        // The budget bounds the load as it bounds copies: a file of more objects than its budget is refused
        // before any of them is built.
        std::size_t declared = 0;
        // A list that is absent or not an array adds nothing here; the latter is refused by
        // buildList() further down.
        for (const char* list : {"templates", "objects"})
            if (element e; top[list].get(e) == simdjson::SUCCESS) declared += countObjects(e);
        // A count equal to the budget passes: with a budget of 3, three objects load and a fourth
        // makes the file fail.
        if (declared > objectBudget_)
            return error(std::to_string(declared) +
                         " objects and templates, more than the object budget of " +
                         std::to_string(objectBudget_));
        // Component fields find their records in settings_, so this must come before the pending_
        // loop. No object or template of the file exists yet, so a reference inside a record
        // cannot reach one.
        if (!key(top, "settings", false, [&](element e) { return buildSettings(e); })) return false;
        if (!key(top, "templates", false, [&](element e) { return buildList(e, templates_, true); }))
            return false;
        if (!key(top, "objects", true, [&](element e) { return buildList(e, roots_, false); })) return false;
        // The second pass. A component of the first object may refer to the last object in the
        // file, because all of them are built by now. Components of templates come first, then
        // those of objects, parents before their children.
        for (PendingComponent& p : pending_)
            if (!readFields(p)) return false;
        return true;
    }

    // Has no way to report a failure, so whatever can be refused must be refused in run().
    void commit() {
        // Set ahead of the attaching, so that the file's own budget is in force while its objects
        // enter the world.
        world_.setObjectBudget(objectBudget_);
        world_.settings().add(settings_);
        for (SceneObject* t : templates_)
            builder_.attachTemplate(*t);
        builder_.attachAll(roots_);
    }

    // The lists hold only trees that were built in full; a root that failed half-way was already
    // dropped by buildObject() and never got in, so nothing is discarded twice.
    void discard() {
        for (SceneObject* o : roots_)
            builder_.discardDetached(*o);
        for (SceneObject* o : templates_)
            builder_.discardDetached(*o);
        // The pointers are dead after the loops above. pending_ still holds its own, so
        // readFields() may not run after this.
        roots_.clear();
        templates_.clear();
    }

    [[nodiscard]] const std::string& error() const { return error_; }

    // ---- FieldReader ----

    element value() const override { return value_; }

    bool fail(std::string_view expected) override { return error("expected " + std::string(expected)); }

    // Returns false so that a reader can pass the failure straight up with its return statement.
    bool error(std::string_view message) override {
        // The first error wins: it is made with the path of the moment, and callers that fail in
        // its wake cannot replace it with a vaguer one.
        if (error_.empty()) error_ = oneLine(file_ + ": " + path_.str() + ": " + std::string(message));
        return false;
    }

    // Makes `e` the current value while `read` runs, with [index] added to the path. The value is
    // restored either way, but after a failure the path stays where the fault was, since the load
    // goes no further.
    bool readItem(std::size_t index, element e, const std::function<bool()>& read) override {
        element saved = value_;
        path_.pushIndex(index);
        value_ = e;
        bool ok = read();
        value_ = saved;
        if (ok) path_.pop();
        return ok;
    }

    // The same contract as readItem(), with a key in place of an index.
    bool readMember(std::string_view name, element e, const std::function<bool()>& read) override {
        element saved = value_;
        path_.pushKey(name);
        value_ = e;
        bool ok = read();
        value_ = saved;
        if (ok) path_.pop();
        return ok;
    }

    bool readSettings(const RecordInfo& type, std::shared_ptr<const SettingsRecord>& record) override {
        object o;
        std::string_view name;
        // The size test refuses extra keys beside "settings", so a misspelt or surplus key does
        // not pass unseen.
        if (value_.get_object().get(o) != simdjson::SUCCESS || o.size() != 1 ||
            o["settings"].get_string().get(name) != simdjson::SUCCESS)
            return fail("{\"settings\": NAME} naming a " + type.name + " record");
        // A file names its own records; the runner's writes name the live scene's.
        std::shared_ptr<const SettingsRecord> found;
        if (live_)
            found = world_.settings().find(name);
        else if (auto it = settings_.find(name); it != settings_.end())
            found = it->second;
        // Goes through key() only to place both errors at the ".settings" part of the path.
        // `record` is written last, so it keeps its old value when the name or the type is wrong.
        return key(o, "settings", true, [&](element) {
            if (!found) return error("no settings record \"" + std::string(name) + "\"");
            if (!type.isInstance(*found))
                return error("the settings record \"" + std::string(name) + "\" is not a " + type.name);
            record = std::move(found);
            return true;
        });
    }

    bool readObjectRef(HandleTable*& table, HandleId& id) override {
        // JSON null succeeds without touching `table` and `id`, so the caller must have set them
        // to mean "no object" beforehand.
        if (value_.is_null()) return true;
        SceneObject* target = nullptr;
        if (!resolveTarget(value_, nullptr, target)) return false;
        // The reference is kept as a handle in the world's table, not as a pointer. Detached
        // objects already have a handle there, so the reference needs no change when they are
        // attached.
        table = &world_.handles();
        id = target->handleId();
        return true;
    }

    bool readComponentRef(const ClassInfo* type, HandleTable*& table, HandleId& id) override {
        // As in readObjectRef(), null leaves both outputs as the caller set them.
        if (value_.is_null()) return true;
        Component* target = nullptr;
        if (!resolveComponent(value_, type, target)) return false;
        table = &world_.handles();
        id = target->handleId();
        return true;
    }

    bool readClip(AudioClip& clip) override {
        if (value_.is_null()) {
            clip = {};
            return true;
        }
        object o;
        std::string_view name;
        if (value_.get_object().get(o) != simdjson::SUCCESS || o.size() != 1 ||
            o["clip"].get_string().get(name) != simdjson::SUCCESS)
            return fail("{\"clip\": NAME} or null");
        // An unknown name fails the load here, rather than turning up when the clip is first
        // played.
        if (!world_.audio().hasClip(name)) return error("unknown clip \"" + std::string(name) + "\"");
        clip.name.assign(name);
        return true;
    }

    bool readBinding(Binding& binding) override {
        object o;
        if (value_.get_object().get(o) != simdjson::SUCCESS)
            return fail("a binding {\"target\", \"call\", \"arg\"}");
        if (!checkKeys(o, {"target", "call", "arg", "args"})) return false;
        // With no default target, "target" is a required key.
        return readBindingKeys(o, binding, nullptr);
    }

    bool readAnimationEvent(Binding& binding, float& time) override {
        object o;
        if (value_.get_object().get(o) != simdjson::SUCCESS)
            return fail("an event {\"time\", \"call\", \"target\", \"arg\"}");
        if (!checkKeys(o, {"time", "target", "call", "arg", "args"})) return false;
        if (!key(o, "time", true, [&](element e) {
                double d;
                std::int64_t i;
                if (e.get_double().get(d) == simdjson::SUCCESS)
                    time = float(d);
                else if (e.get_int64().get(i) == simdjson::SUCCESS)
                    time = float(i);
                else
                    return fail("a number of seconds");
                // Written as a negation so that a NaN would fail as well; 0 passes and -0.5 is
                // refused.
                if (!(time >= 0)) return fail("a number of seconds, 0 or more");
                return true;
            }))
            return false;
        // An event without "target" calls the object whose component is being read. When there is
        // no such object, holder_ is null and "target" becomes required.
        return readBindingKeys(o, binding, holder_);
    }

  private:
    /// The keys of a binding; without "target" it calls `defaultTarget` (when one is given).
    bool readBindingKeys(object o, Binding& binding, SceneObject* defaultTarget) {
        std::string_view call;
        if (!key(o, "call", true, [&](element e) {
                if (e.get_string().get(call) != simdjson::SUCCESS) return fail("\"Type.Operation\"");
                return true;
            }))
            return false;
        // On success this has set binding.type and binding.op, which the rest of the method relies
        // on.
        switch (resolveCall(call, binding)) {
        case BindingFault::UnknownType:
            return keyError(o, "call", "unknown type \"" + std::string(typeNameOf(call)) + "\"");
        case BindingFault::UnknownOperation:
            return keyError(o, "call", "unknown operation \"" + std::string(call) + "\"");
        default:
            break;
        }
        const ArgKind kinds[kMaxArgs] = {binding.op->arg, binding.op->arg2};
        SceneObject* target = defaultTarget;
        // After this `target` is not null: either it began as the default, or the key was required
        // and resolved.
        if (!key(o, "target", defaultTarget == nullptr,
                 [&](element e) { return resolveTarget(e, nullptr, target); }))
            return false;
        // When the object is the default one, "target" may be absent from the file and keyError()
        // would complain of a missing key, so the error is placed at the binding itself.
        if (aim(binding, *target) == BindingFault::NoComponent)
            return target == defaultTarget
                       ? error("'" + target->path() + "' has no " + binding.type->name + " for \"" +
                               std::string(call) + "\"")
                       : keyError(o, "target", "'" + target->path() + "' has no " + binding.type->name);
        element unused;
        const bool hasArg = o["arg"].get(unused) == simdjson::SUCCESS,
                   hasArgs = o["args"].get(unused) == simdjson::SUCCESS;
        if (hasArg && hasArgs) return keyError(o, "args", "\"arg\" and \"args\" together");
        // The number of parameters, read off the kinds: a second kind means 2, only a first means
        // 1, neither means 0.
        const int arity = kinds[1] != ArgKind::None ? 2 : kinds[0] != ArgKind::None ? 1 : 0;
        // Two parameters need "args", so a lone "arg" is refused here too. For one parameter both
        // may be left out, and binding.arg then keeps the value it had.
        if (arity == 2 && !hasArgs)
            return error("\"" + std::string(call) + "\" takes two arguments: \"args\": [" +
                         argKindName(kinds[0]) + ", " + argKindName(kinds[1]) + "]");
        if (hasArg) return key(o, "arg", false, [&](element e) { return readArg(e, kinds[0], binding.arg); });
        // "args" must match the arity exactly: for one parameter "args": [5] reads the same as
        // "arg": 5, and for none only an empty array fits.
        return key(o, "args", false, [&](element e) {
            array list;
            if (e.get_array().get(list) != simdjson::SUCCESS || list.size() != std::size_t(arity))
                return fail("an array of " + std::to_string(arity) +
                            (arity == 1 ? " argument" : " arguments"));
            Arg* out[kMaxArgs] = {&binding.arg, &binding.arg2};
            std::size_t i = 0;
            for (element item : list) {
                const std::size_t k = i++;
                if (!readItem(k, item, [&] { return readArg(item, kinds[k], *out[k]); })) return false;
            }
            return true;
        });
    }

    /// One argument of the kind the parameter takes: a JSON number, bool or string, a reference to an
    /// object (null for none) or a vector.
    bool readArg(element e, ArgKind kind, Arg& out) {
        // Objects and vectors are read here because the plain conversion at the end starts from a
        // bool, number or string only.
        if (kind == ArgKind::Object) {
            if (e.is_null()) {
                out = Ref<SceneObject>();
                return true;
            }
            SceneObject* target = nullptr;
            if (!resolveTarget(e, nullptr, target)) return false;
            out = Ref<SceneObject>(target);
            return true;
        }
        if (kind == ArgKind::Vector) {
            array a;
            if (e.get_array().get(a) != simdjson::SUCCESS || a.size() != 3) return fail("a vector [x, y, z]");
            Vector3 v;
            if (!FieldType<Vector3>::read(*this, v)) return false; // e is the value being read
            out = v;
            return true;
        }
        Arg raw;
        bool b;
        std::int64_t i;
        float f = 0;
        std::string_view s;
        // The order picks the narrowest type: 7 becomes an int, while 1.5 and 3000000000, which is
        // beyond 32 bits, go on to be read as floats.
        if (e.get_bool().get(b) == simdjson::SUCCESS)
            raw = b;
        else if (e.get_int64().get(i) == simdjson::SUCCESS && i >= INT32_MIN && i <= INT32_MAX)
            raw = int(i);
        else if (e.is_number() && !detail::readNumber(*this, e, f))
            return false;
        else if (e.is_number())
            raw = f;
        else if (e.get_string().get(s) == simdjson::SUCCESS)
            raw = std::string(s);
        // For null, an array or an object none of the branches above matched and `raw` is still
        // default-made; convertArg() decides whether the kind takes it.
        if (!convertArg(raw, kind, out)) return fail(argKindName(kind));
        return true;
    }

    /// Keys and names come from the file and may hold any character; the error stays one line.
    static std::string oneLine(const std::string& text) {
        std::string out;
        for (const char c : text) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                out += "\\x" + std::string(1, "0123456789abcdef"[(c >> 4) & 15]) + "0123456789abcdef"[c & 15];
            else
                out += c;
        }
        return out;
    }

    /// Runs f on obj[name] with the path extended; a missing required key is an error.
    template <class F> bool key(object obj, std::string_view name, bool required, F&& f) {
        element e;
        // A key that is present with the value null counts as found, so `f` gets to judge the
        // null.
        if (obj[name].get(e) != simdjson::SUCCESS)
            return required ? error("missing \"" + std::string(name) + "\"") : true;
        element saved = value_;
        // Set as well as passed to `f`, because readers such as FieldType take their input from
        // value() and not from an argument.
        value_ = e;
        path_.pushKey(name);
        bool ok = f(e);
        value_ = saved;
        if (ok) path_.pop();
        return ok;
    }

    // Places an error at a key the caller knows to be there; were the key absent, the message
    // would be the one for a missing key instead.
    bool keyError(object obj, std::string_view name, std::string message) {
        return key(obj, name, true, [&](element) { return error(std::move(message)); });
    }

    // Refuses a misspelt optional key, which would otherwise be skipped and leave its default in
    // place without a word.
    bool checkKeys(object obj, std::initializer_list<std::string_view> allowed) {
        for (auto field : obj) {
            bool known = false;
            for (std::string_view a : allowed)
                known = known || field.key == a;
            if (!known) {
                // Not popped, so that the error's path ends in the offending key.
                path_.pushKey(field.key);
                return error("unknown key \"" + std::string(field.key) + "\"");
            }
        }
        return true;
    }

    /// The objects in a list of objects and their children, all the way down (what is not an object is
    /// not counted; building the list refuses it).
    static std::size_t countObjects(element list) {
        array items;
        if (list.get_array().get(items) != simdjson::SUCCESS) return 0;
        std::size_t n = 0;
        for (element item : items) {
            object o;
            if (item.get_object().get(o) != simdjson::SUCCESS) continue;
            ++n;
            // A root with two children, one of which has a child of its own, counts as 4. The
            // recursion goes no deeper than the nesting the parser accepted.
            if (element children; o["children"].get(children) == simdjson::SUCCESS)
                n += countObjects(children);
        }
        return n;
    }

    // Builds the top-level objects of one list. The set of names is new for each call, so a
    // template and a scene object may share a name.
    bool buildList(element e, std::vector<SceneObject*>& out, bool isTemplate) {
        array list;
        if (e.get_array().get(list) != simdjson::SUCCESS) return fail("an array of objects");
        std::set<std::string, std::less<>> names;
        std::size_t i = 0;
        for (element item : list) {
            bool ok = readItem(i++, item, [&] {
                SceneObject* built = buildObject(item, nullptr, isTemplate, names);
                // Stored at once, so that discard() reaches this tree if a later item fails.
                if (built) out.push_back(built);
                return built != nullptr;
            });
            if (!ok) return false;
        }
        return true;
    }

    /// The top-level "settings" list: records of registered classes, each named once, read whole.
    bool buildSettings(element e) {
        array list;
        if (e.get_array().get(list) != simdjson::SUCCESS) return fail("an array of settings records");
        std::size_t i = 0;
        for (element item : list) {
            bool ok = readItem(i++, item, [&] {
                object o;
                if (item.get_object().get(o) != simdjson::SUCCESS)
                    return fail("a settings record {\"type\", \"name\", fields...}");
                const RecordInfo* type = nullptr;
                if (!key(o, "type", true, [&](element t) {
                        std::string_view typeName;
                        if (t.get_string().get(typeName) != simdjson::SUCCESS) return fail("a string");
                        type = SettingsRegistry::instance().find(typeName);
                        if (!type) return error("unknown settings type \"" + std::string(typeName) + "\"");
                        return true;
                    }))
                    return false;
                std::string_view name;
                if (!key(o, "name", true, [&](element n) {
                        if (n.get_string().get(name) != simdjson::SUCCESS || name.empty())
                            return fail("a non-empty string");
                        // Checked before the record is made; the emplace below would silently keep
                        // the earlier record of the same name.
                        if (settings_.count(name))
                            return error("duplicate settings name \"" + std::string(name) + "\"");
                        return true;
                    }))
                    return false;
                std::shared_ptr<SettingsRecord> record = type->create();
                record->setSettingsName(std::string(name));
                for (auto field : o) {
                    if (field.key == "type" || field.key == "name") continue;
                    const RecordField* info = type->findField(field.key);
                    // The lookup's result is tested inside the callback, where the path already
                    // ends in the field's name.
                    bool read = readMember(field.key, field.value, [&] {
                        if (!info)
                            return error("unknown field \"" + std::string(field.key) + "\" of " + type->name);
                        return info->read(*this, *record);
                    });
                    if (!read) return false;
                }
                // Added only when its fields have all been read, so a record can be found by what
                // is read after it, but not by itself or by earlier records.
                settings_.emplace(std::string(name), std::move(record));
                return true;
            });
            if (!ok) return false;
        }
        return true;
    }

    // Builds one object and, by recursion, its children, and returns null once an error is set.
    // The tree stays detached, and its components have no fields read yet.
    SceneObject* buildObject(element e, SceneObject* parent, bool isTemplate,
                             std::set<std::string, std::less<>>& siblingNames) {
        object o;
        // The comma records the error, drops its false and returns a null pointer.
        if (e.get_object().get(o) != simdjson::SUCCESS) return fail("an object"), nullptr;
        if (!checkKeys(o,
                       {"name", "tag", "active", "position", "rotation", "scale", "components", "children"}))
            return nullptr;
        std::string_view name;
        if (!key(o, "name", true, [&](element v) {
                if (v.get_string().get(name) != simdjson::SUCCESS) return fail("a string");
                // '/' is the mark of a path in resolvePath(). Only a closing ']' is refused:
                // "Crate[2]" fails and "a]b" passes. The empty test comes first because back()
                // needs a character.
                if (name.empty() || name.find('/') != std::string_view::npos || name.back() == ']')
                    return error("a name may not be empty, hold '/' or end in ']'");
                if (!siblingNames.insert(std::string(name)).second)
                    return error(std::string(isTemplate && !parent ? "duplicate template name \""
                                                                   : "duplicate sibling name \"") +
                                 std::string(name) + "\"");
                return true;
            }))
            return nullptr;
        // From here on a failure may not return directly: it must go through `ok` to the cleanup
        // at the end, or a detached root would be left behind.
        SceneObject& made = builder_.createDetached(std::string(name), parent, isTemplate);
        bool ok = key(o, "tag", false, [&](element v) {
            std::string_view tag;
            if (v.get_string().get(tag) != simdjson::SUCCESS) return fail("a string");
            made.setTag(std::string(tag));
            return true;
        });
        // Each step runs only while `ok` holds, so the first fault stops the rest. An absent key
        // counts as success and leaves the object's default.
        ok = ok && key(o, "active", false, [&](element v) {
                 bool active;
                 if (v.get_bool().get(active) != simdjson::SUCCESS) return fail("true or false");
                 made.setActive(active);
                 return true;
             });
        Vector3 v3;
        ok = ok && key(o, "position", false, [&](element) {
                 // Reads the value that key() has just made current, which is why the lambda
                 // ignores its argument.
                 if (!FieldType<Vector3>::read(*this, v3)) return false;
                 made.transform().setLocalPosition(v3);
                 return true;
             });
        ok = ok && key(o, "rotation", false, [&](element) {
                 if (!FieldType<Vector3>::read(*this, v3)) return false;
                 made.transform().setLocalRotation(Quaternion::fromEuler(v3.x, v3.y, v3.z));
                 return true;
             });
        ok = ok && key(o, "scale", false, [&](element) {
                 if (!FieldType<Vector3>::read(*this, v3)) return false;
                 made.transform().setLocalScale(v3);
                 return true;
             });
        ok = ok && key(o, "components", false, [&](element v) { return buildComponents(v, made); });
        ok = ok && key(o, "children", false, [&](element v) {
                 array list;
                 if (v.get_array().get(list) != simdjson::SUCCESS) return fail("an array of objects");
                 // Names must differ among siblings only; children of different parents may share
                 // one.
                 std::set<std::string, std::less<>> names;
                 std::size_t i = 0;
                 for (element child : list) {
                     bool built = readItem(
                         i++, child, [&] { return buildObject(child, &made, isTemplate, names) != nullptr; });
                     if (!built) return false;
                 }
                 return true;
             });
        if (!ok) {
            // A child that fails leaves the cleanup to its root: null travels up the recursion,
            // and the root discards the whole tree in one go.
            if (!parent) builder_.discardDetached(made);
            return nullptr;
        }
        return &made;
    }

    // Adds the components but reads only their "type". Other keys are not looked at until
    // readFields(), which knows the class.
    bool buildComponents(element v, SceneObject& owner) {
        array list;
        if (v.get_array().get(list) != simdjson::SUCCESS) return fail("an array of components");
        std::size_t i = 0;
        for (element item : list) {
            bool ok = readItem(i++, item, [&] {
                object c;
                if (item.get_object().get(c) != simdjson::SUCCESS) return fail("a component {\"type\": ...}");
                std::string_view typeName;
                const ClassInfo* type = nullptr;
                if (!key(c, "type", true, [&](element t) {
                        if (t.get_string().get(typeName) != simdjson::SUCCESS) return fail("a string");
                        type = ClassRegistry::instance().find(typeName);
                        if (!type) return error("unknown type \"" + std::string(typeName) + "\"");
                        return true;
                    }))
                    return false;
                // Added now and not in the second pass, so that a reference read there finds the
                // component whatever its place in the file.
                Component& made = owner.addComponent(*type);
                pending_.push_back({&made, c, path_});
                return true;
            });
            if (!ok) return false;
        }
        return true;
    }

    // Second pass for one component: goes back to the path and the object it was built with. On
    // failure the path is not put back, since the load ends there.
    bool readFields(PendingComponent& p) {
        JsonPath saved = path_;
        path_ = p.path;
        // Relative references in the fields start from this object.
        holder_ = &p.component->object();
        const ClassInfo& type = p.component->classInfo();
        for (auto field : p.json) {
            // Already used to choose the class; without the skip it would be looked up as a field
            // and refused.
            if (field.key == "type") continue;
            const FieldInfo* info = type.findField(field.key);
            path_.pushKey(field.key);
            // A field that is not public gets the same error as one that does not exist. The key
            // is already on the path, so the error points at it.
            if (!info || !info->isPublic)
                return error("unknown field \"" + std::string(field.key) + "\" of " + type.name);
            value_ = field.value;
            if (!info->read(*this, info->access(*p.component))) return false;
            // Runs straight after its own field, in the order of the file, so it may not count on
            // fields that come later.
            if (info->afterWrite) info->afterWrite(*p.component);
            path_.pop();
        }
        path_ = saved;
        return true;
    }

    /// {"ref": PATH} (an object) or {"template": NAME}; `component` is read by the caller.
    bool resolveTarget(element e, std::string_view* componentType, SceneObject*& out) {
        std::string_view pathText;
        // A bare string is short for {"ref": PATH}; an error in it is placed at the value itself,
        // without a ".ref" part.
        if (e.get_string().get(pathText) == simdjson::SUCCESS) return resolvePath(pathText, out);
        object o;
        if (e.get_object().get(o) != simdjson::SUCCESS)
            return fail("a reference {\"ref\": PATH} or {\"template\": NAME}");
        if (!checkKeys(o, {"ref", "template", "component"})) return false;
        if (componentType) {
            std::string_view type;
            if (o["component"].get_string().get(type) == simdjson::SUCCESS) *componentType = type;
        }
        std::string_view ref, templateName;
        const bool hasRef = o["ref"].get_string().get(ref) == simdjson::SUCCESS;
        const bool hasTemplate = o["template"].get_string().get(templateName) == simdjson::SUCCESS;
        // Equal flags mean neither key or both, and both cases are refused: exactly one has to
        // name the target.
        if (hasRef == hasTemplate) return fail("a reference {\"ref\": PATH} or {\"template\": NAME}");
        if (hasRef) return key(o, "ref", true, [&](element) { return resolvePath(ref, out); });
        return key(o, "template", true, [&](element) {
            // Templates are matched by the name of their top object alone, so one of its children
            // cannot be named this way.
            for (SceneObject* t : live_ ? world_.templates() : templates_)
                if (t->name() == templateName) {
                    out = t;
                    return true;
                }
            return error("no template \"" + std::string(templateName) + "\"");
        });
    }

    bool resolvePath(std::string_view text, SceneObject*& out) {
        if (text.empty()) return error("an empty reference path (\".\" is the object itself)");
        // A leading '/' starts from the top of the scene, anything else from the object that holds
        // the field. A live write looks in the world only.
        if (text.front() == '/' && live_) {
            out = world_.find(text);
        } else if (!text.empty() && text.front() == '/') {
            // The file's own objects take precedence over a live object of the same path. They are
            // not attached yet, so the world's search is not used for them.
            out = World::findPath(roots_, text);
            if (!out) {
                // Of the live scene, only what is kept across loads will still be there.
                out = world_.find(text);
                // The flag is asked of the topmost ancestor: a child of a kept object is accepted,
                // and an object under any other root is treated as not found.
                SceneObject* root = out;
                while (root && root->transform().parent())
                    root = root->transform().parent();
                if (root && !root->keptAcrossLoads()) out = nullptr;
            }
        } else {
            // While settings records are read there is no holder, so a relative path resolves to
            // nothing there.
            out = holder_ ? world_.findRelative(*holder_, text) : nullptr;
        }
        if (!out) return error("the reference \"" + std::string(text) + "\" resolves to nothing");
        return true;
    }

    // Finds the object first, then a component on it. `type` is the class the field demands, or
    // null when it takes any.
    bool resolveComponent(element e, const ClassInfo* type, Component*& out) {
        std::string_view named;
        SceneObject* target = nullptr;
        if (!resolveTarget(e, &named, target)) return false;
        // A class named in the reference replaces the field's own for the search, and the result
        // is still tested against the field's. With neither there is nothing to look for.
        const ClassInfo* lookFor = type;
        if (!named.empty()) {
            const ClassInfo* namedType = ClassRegistry::instance().find(named);
            if (!namedType) return error("unknown type \"" + std::string(named) + "\"");
            lookFor = namedType;
        }
        if (!lookFor) return fail("a reference with \"component\": TYPE");
        out = target->findComponent(*lookFor);
        if (!out) return error("'" + target->path() + "' has no " + lookFor->name);
        // Needed when "component" named a class: it may well be on the object and yet not be what
        // the field can hold.
        if (type && !type->isInstance(*out)) return fail("a reference to " + type->name);
        return true;
    }

    World& world_;
    SceneBuilder builder_;
    std::string file_;
    std::string error_;
    // Where the reading stands; empty means the root, shown as "$".
    JsonPath path_;
    // The value that value() hands to field readers, replaced and restored around each nested
    // read.
    element value_;
    // The object whose component is being read; null until the first component's turn.
    SceneObject* holder_ = nullptr;
    bool live_ = false;
    // Top-level objects only; children are reached through them.
    std::vector<SceneObject*> roots_, templates_;
    std::vector<PendingComponent> pending_;
    std::size_t objectBudget_ = World::kDefaultObjectBudget;
    // The file's own records by name, held back from the world until commit().
    SettingsTable::Records settings_;
};

} // namespace

// `error` is written only on failure. The text is checked in full before `beforeCommit` and
// commit() run.
bool SceneLoader::loadText(std::string_view text, const std::string& file, std::string& error,
                           const BeforeCommit& beforeCommit) {
    // Must outlive `load`: the elements and string views used during the run point into the
    // document this parser holds.
    simdjson::dom::parser parser;
    // simdjson may read a little beyond the end of its input, so the text is copied into a buffer
    // with spare room.
    simdjson::padded_string padded(text);
    element root;
    if (auto code = parser.parse(padded).get(root); code != simdjson::SUCCESS) {
        // No document exists yet, so the place is given as line and column instead of a JSON path.
        error = file + ": " + describeMalformedJson(text, simdjson::error_message(code));
        return false;
    }
    Load load(world_, file);
    if (!load.run(root)) {
        error = load.error();
        load.discard();
        return false;
    }
    // Called only for a text that has passed, right before its objects enter the world. References
    // to kept objects are already resolved by then, so those objects must survive the call.
    if (beforeCommit) beforeCommit();
    load.commit();
    return true;
}

// `error` begins with the file's path in all cases, whether the reading or the content is at
// fault.
bool SceneLoader::load(const std::filesystem::path& file, std::string& error,
                       const BeforeCommit& beforeCommit) {
    std::string text;
    int readError = 0;
    if (const FileRead read = readRegularFile(file, text, readError); read != FileRead::Ok) {
        error = file.string() + ": " + describe(read, readError);
        return false;
    }
    return loadText(text, file.string(), error, beforeCommit);
}

} // namespace host

namespace host {

// `json` is one value, not an object of fields: 2.5 or {"ref": "/Player"} are complete texts here.
bool SceneLoader::setField(Component& component, const FieldInfo& field, std::string_view json,
                           std::string& error) {
    simdjson::dom::parser parser;
    simdjson::padded_string padded(json);
    element value;
    if (auto code = parser.parse(padded).get(value); code != simdjson::SUCCESS) {
        error = describeMalformedJson(json, simdjson::error_message(code));
        return false;
    }
    // The field's name stands where a load has the file's, so an error reads like "lerpSpeed: $:
    // ...". No objects are built, so neither commit() nor discard() is needed.
    Load load(world_, field.name);
    if (!load.writeLive(component, field, value)) {
        error = load.error();
        return false;
    }
    return true;
}

} // namespace host
