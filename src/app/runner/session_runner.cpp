#include "app/runner/session_runner.h"

#include "app/world_digest.h"

#include "host/ads/ad_service.h"
#include "host/ads/stand_in_network.h"
#include "host/audio/audio_system.h"
#include "host/data/scene_loader.h"
#include "host/data/scene_manager.h"
#include "host/input/input.h"
#include "host/meta/binding.h"
#include "host/meta/class_registry.h"
#include "host/physics/physics_world.h"
#include "host/ui/ui_system.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace app {

namespace {
nlohmann::json vec(host::Vector3 v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

} // namespace

SessionRunner::SessionRunner(AppHost& host, EventWriter& events, Options options)
    : host_(host), events_(events), options_(std::move(options)) {
    host_.platform().app.onQuit([this] { quit_ = true; });
    // A script's frames last what it says: no cap on frame times unless the script sets one (a recording
    // of the desktop does, so that its stalls replay as they ran).
    host_.world().time().setMaximumDeltaTime(std::numeric_limits<double>::infinity());
}

int SessionRunner::run(const std::vector<SessionCommand>& commands) {
    for (const SessionCommand& c : commands) {
        try {
            execute(c);
        } catch (const Fault& fault) {
            std::fprintf(stderr, "%s:%d: %s\n", options_.scriptName.c_str(), c.line, fault.message.c_str());
            return 2;
        } catch (const SceneFault&) {
            return 1;
        }
        if (quit_) break;
    }
    if (!quit_) {
        try {
            ensureScene();
        } catch (const SceneFault&) {
            return 1;
        }
    }
    if (quit_) events_.emit({{"kind", "quit"}});
    return 0;
}

void SessionRunner::ensureScene() {
    if (sceneLoaded_) return;
    sceneLoaded_ = true;
    std::string error;
    if (!host_.loadFirstScene(options_.scene, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        throw SceneFault{};
    }
}

void SessionRunner::runFrames(long long count) {
    for (long long k = 0; k < count && !quit_; ++k)
        host_.world().runFrame(options_.frameSeconds);
}

host::SceneObject& SessionRunner::object(const std::string& path) const {
    host::SceneObject* o = host_.world().find(path);
    if (!o) throw Fault{"'" + path + "' resolves to nothing"};
    return *o;
}

void SessionRunner::execute(const SessionCommand& c) {
    host::World& world = host_.world();
    const auto& a = c.args;
    const auto& number = c.numbers;
    // Stage-setting commands act before the first scene loads; everything else needs the scene.
    if (c.name == "dt") {
        options_.frameSeconds = number[0];
        return;
    }
    if (c.name == "maxdt") {
        world.time().setMaximumDeltaTime(number[0]);
        return;
    }
    if (c.name == "ads") {
        host::StandInAdNetwork* ads = world.ads().standIn();
        if (!ads) throw Fault{"the advertising network is not the stand-in"};
        if (a[0] == "fill")
            ads->setFill(true);
        else if (a[0] == "nofill")
            ads->setFill(false);
        else if (a[0] == "latency")
            ads->setLatency(number[0]);
        else if (a[0] == "failshow")
            ads->failNextShow();
        else
            ads->closeShowing(a[0] == "close");
        return;
    }
    if (c.name == "clock") {
        host_.platform().clock.advance(number[0]);
        return;
    }
    if (c.name == "prefs") {
        if (a.size() == 2) {
            host_.prefs().setInt(a[0], int(number[0]));
        } else {
            // The keys are unique and sorted already: appended, not looked up one by one.
            nlohmann::ordered_json values = nlohmann::ordered_json::object();
            auto& entries = values.get_ref<nlohmann::ordered_json::object_t&>();
            entries.reserve(host_.prefs().values().size());
            for (const auto& [key, value] : host_.prefs().values())
                entries.emplace_back(key, value);
            events_.emit({{"kind", "prefs"}, {"values", values}});
        }
        return;
    }

    ensureScene();
    if (c.name == "frames" || c.name == "seconds") {
        runFrames(c.frames);
    } else if (c.name == "tap") {
        world.input().pressPointer({float(number[0]), float(number[1])});
        runFrames(1);
        world.input().releasePointer();
        runFrames(1);
    } else if (c.name == "down") {
        world.input().pressPointer({float(number[0]), float(number[1])});
    } else if (c.name == "move") {
        world.input().movePointer({float(number[0]), float(number[1])});
    } else if (c.name == "up") {
        world.input().releasePointer();
    } else if (c.name == "touch") {
        touch(c);
    } else if (c.name == "click") {
        world.ui().queueClick(object(a[0]));
        runFrames(1);
    } else if (c.name == "call") {
        call(c);
    } else if (c.name == "set") {
        set(c);
    } else if (c.name == "timescale") {
        world.time().setTimeScale(float(number[0]));
    } else if (c.name == "place") {
        object(a[0]).transform().setPosition({float(number[0]), float(number[1]), float(number[2])});
    } else if (c.name == "activate" || c.name == "deactivate") {
        object(a[0]).setActive(c.name == "activate");
    } else if (c.name == "button") {
        world.input().pressButton(a[0]);
        runFrames(1);
        world.input().releaseButton(a[0]);
    } else if (c.name == "press") {
        world.input().pressButton(a[0]);
    } else if (c.name == "release") {
        world.input().releaseButton(a[0]);
    } else if (c.name == "hash") {
        events_.emit({{"kind", "hash"}, {"value", worldDigest(world)}});
    } else if (c.name == "app") {
        world.reportAppState(a[0] == "foreground");
    } else if (c.name == "dump") {
        for (const std::string& path : a)
            dump(object(path));
    } else if (c.name == "world") {
        host::SceneObject* selected = world.input().selection();
        events_.emit({{"kind", "world"},
                      {"timeScale", tidyNumbers(nlohmann::json(world.time().timeScale()))},
                      {"gravity", tidyNumbers(vec(world.physics().gravity()))},
                      {"volume", tidyNumbers(nlohmann::json(world.audio().volume()))},
                      {"scene", world.scenes().activeName()},
                      {"selection", selected ? nlohmann::json(selected->path()) : nlohmann::json(nullptr)}});
    } else if (c.name == "load") {
        std::string error;
        if (!world.scenes().loadNow(a[0], error)) throw Fault{error};
    } else if (c.name == "count") {
        count(a[0]);
    }
}

void SessionRunner::touch(const SessionCommand& c) {
    host::Input& input = host_.world().input();
    const int id = int(c.numbers[0]);
    const host::Input::Pointer* finger = input.pointer(id);
    const bool down = finger && finger->held;
    const std::string name = "finger " + std::to_string(id);
    if (c.args[1] == "down") {
        if (down) throw Fault{name + " is down already"};
        // Input keeps one press and one release of a pointer a frame, not their order.
        if (finger && finger->upThisFrame)
            throw Fault{name + " was lifted in this frame: run a frame before it comes down again"};
        input.pressPointer(id, {float(c.numbers[1]), float(c.numbers[2])});
        return;
    }
    if (!down) throw Fault{name + " is not down"};
    if (c.args[1] == "move")
        input.movePointer(id, {float(c.numbers[1]), float(c.numbers[2])});
    else
        input.releasePointer(id);
}

void SessionRunner::dump(const host::SceneObject& o) {
    const host::Transform& t = o.transform();
    nlohmann::ordered_json components = nlohmann::ordered_json::array();
    for (const auto& c : o.components()) {
        if (c->destroyed()) continue;
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        for (const host::FieldInfo& f : c->classInfo().fields)
            if (f.name != "enabled") fields[f.name] = f.dump(f.access(*c));
        nlohmann::ordered_json entry;
        entry["type"] = c->classInfo().name;
        entry["enabled"] = c->enabled();
        entry["fields"] = tidyNumbers(fields);
        components.push_back(entry);
    }
    nlohmann::ordered_json event;
    event["kind"] = "dump";
    event["path"] = o.path();
    event["active"] = o.activeSelf();
    event["activeInHierarchy"] = o.activeInHierarchy();
    event["position"] = tidyNumbers(vec(t.position()));
    event["rotation"] = tidyNumbers(vec(t.eulerAngles()));
    event["scale"] = tidyNumbers(vec(t.lossyScale()));
    event["components"] = components;
    events_.emit(event);
}

void SessionRunner::call(const SessionCommand& c) {
    host::SceneObject& target = object(c.args[0]);
    const std::string& typeOp = c.args[1];
    host::Binding binding;
    switch (host::resolveCall(typeOp, binding)) {
    case host::BindingFault::UnknownType:
        throw Fault{"unknown type '" + std::string(host::typeNameOf(typeOp)) + "'"};
    case host::BindingFault::UnknownOperation:
        throw Fault{"unknown operation '" + typeOp + "'"};
    default:
        break;
    }
    if (host::aim(binding, target) == host::BindingFault::NoComponent)
        throw Fault{"'" + c.args[0] + "' has no " + binding.type->name};
    const host::ArgKind kinds[host::kMaxArgs] = {binding.op->arg, binding.op->arg2};
    callArgs(c, kinds, binding.arg, binding.arg2);
    binding.invoke(host_.world());
}

void SessionRunner::callArgs(const SessionCommand& c, const host::ArgKind (&kinds)[host::kMaxArgs],
                             host::Arg& first, host::Arg& second) const {
    // The words after PATH and Type.Operation, taken parameter by parameter: an object is a path (or
    // null), a vector three numbers; a string that is the last parameter takes the rest of the line.
    const std::string& typeOp = c.args[1];
    const auto takes = [&] {
        std::string s;
        for (host::ArgKind k : kinds)
            if (k != host::ArgKind::None) s += (s.empty() ? "" : " and ") + std::string(host::argKindName(k));
        return Fault{typeOp + " takes " + (s.empty() ? std::string("no argument") : s)};
    };
    std::size_t next = 2;
    host::Arg* out[host::kMaxArgs] = {&first, &second};
    for (int i = 0; i < host::kMaxArgs && kinds[i] != host::ArgKind::None; ++i) {
        const bool last = i + 1 == host::kMaxArgs || kinds[i + 1] == host::ArgKind::None;
        if (kinds[i] == host::ArgKind::Vector) {
            double v[3];
            for (double& d : v)
                if (next >= c.args.size() || !parseNumber(c.args[next++], d) ||
                    std::abs(d) > std::numeric_limits<float>::max())
                    throw takes();
            *out[i] = host::Vector3{float(v[0]), float(v[1]), float(v[2])};
        } else if (kinds[i] == host::ArgKind::Object) {
            if (next >= c.args.size()) throw takes();
            const std::string& path = c.args[next++];
            *out[i] =
                path == "null" ? host::Ref<host::SceneObject>() : host::Ref<host::SceneObject>(&object(path));
        } else {
            const std::string text = last                   ? afterWords(c.rest, int(next))
                                     : next < c.args.size() ? c.args[next]
                                                            : "";
            host::Arg raw;
            if (!parseCallArgument(text, raw)) throw Fault{"'" + text + "' is beyond the range of a float"};
            next = last ? c.args.size() : next + 1;
            if (!host::convertArg(raw, kinds[i], *out[i])) throw takes();
        }
    }
    if (next < c.args.size()) throw takes();
    if (kinds[0] == host::ArgKind::None) first = std::monostate{};
}

void SessionRunner::set(const SessionCommand& c) {
    host::SceneObject& target = object(c.args[0]);
    const std::string& typeField = c.args[1];
    const std::size_t dot = typeField.find('.');
    const std::string typeName = typeField.substr(0, dot), fieldName = typeField.substr(dot + 1);
    const host::ClassInfo* type = host::ClassRegistry::instance().find(typeName);
    if (!type) throw Fault{"unknown type '" + typeName + "'"};
    host::Component* component = target.findComponent(*type);
    if (!component) throw Fault{"'" + c.args[0] + "' has no " + typeName};
    const host::FieldInfo* field = type->findField(fieldName);
    if (!field) throw Fault{"unknown field '" + typeField + "'"};
    if (!field->isPublic)
        throw Fault{"'" + typeField + "' is private state: scene data and set write public fields only"};
    std::string error;
    host::SceneLoader loader(host_.world());
    if (!loader.setField(*component, *field, afterWords(c.rest, 2), error))
        throw Fault{typeField + ": " + error};
}

void SessionRunner::count(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string parentPath = path.substr(0, slash), name = path.substr(slash + 1);
    std::string base = name;
    if (!base.empty() && base.back() == ']') base = base.substr(0, base.rfind('['));
    const std::vector<host::SceneObject*>* siblings = &host_.world().roots();
    if (!parentPath.empty()) {
        host::SceneObject* parent = host_.world().find(parentPath);
        siblings = parent ? &parent->transform().children() : nullptr;
    }
    int n = 0;
    if (siblings)
        for (host::SceneObject* s : *siblings)
            if (!s->destroyed() && s->name() == base) ++n;
    events_.emit({{"kind", "count"}, {"path", path}, {"n", n}});
}

} // namespace app
