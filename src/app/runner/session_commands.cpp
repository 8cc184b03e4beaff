/*
 * Turns one script line into a checked command, then carries it out against the running world.
 * resolveCommand matches the name to a row of the command table, tests the word count, and runs
 * that row's check, which leaves parsed numbers and frame counts in the line. The row's action
 * later reads those numbers by position without parsing them again, so a check and its action must
 * agree on the order of the numbers and on how many frames are run. Checks report a problem as
 * returned text, with an empty string meaning fine, while actions throw CommandFault. ScriptCheck
 * is shared by the lines of a script, so `dt` affects how later `seconds` lines are counted.
 */
#include "app/runner/session_commands.h"

#include "app/runner/session_runner.h"
#include "app/runner/session_script.h"
#include "app/script_word.h"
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
#include "host/scene/world.h"
#include "host/ui/ad_layout.h"
#include "host/ui/layout_report.h"
#include "host/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>

namespace app {

// Appends instead of storing at index k, so a value's place in numbers follows the order of the
// calls and not the word's position. For `place /A 1 2 3` the path is word 0, yet the coordinates
// end up as numbers 0 to 2.
bool ScriptCheck::number(SessionCommand& c, std::size_t k) {
    double d;
    if (!parseNumber(c.args[k], d)) return false;
    c.numbers.push_back(d);
    return true;
}

// The limit is tested on the value just appended, because the actions later narrow it to float and
// a double beyond float range has no defined conversion. After a failure the numbers parsed so far
// stay in the line, so a caller has to reject the line.
bool ScriptCheck::floats(SessionCommand& c, std::size_t from, std::size_t count) {
    for (std::size_t k = from; k < from + count; ++k)
        if (!number(c, k) || std::abs(c.numbers.back()) > std::numeric_limits<float>::max()) return false;
    return true;
}

// The comparison is made in double and against the frames still left, before any cast: a huge
// count such as 1e300 would not fit a long long. The total grows only when the line is accepted,
// so it stays at or below the cap.
std::string ScriptCheck::run(SessionCommand& c, double frames, const std::string& what) {
    // `frames` is a whole number, possibly far beyond any range.
    if (frames > double(kMaxScriptFrames - total_))
        return what + " would run the script past " + std::to_string(kMaxScriptFrames) + " frames";
    c.frames = static_cast<long long>(frames);
    total_ += c.frames;
    return "";
}

namespace {

/// The longest `clock` step of one line (about 317 years).
constexpr double kMaxClockStep = 1e10;

// An empty word is ruled out first, since front() on an empty string is undefined.
bool isPath(const std::string& s) {
    return !s.empty() && s.front() == '/';
}

std::string pathAt(const SessionCommand& c, std::size_t k) {
    return isPath(c.args[k]) ? "" : "'" + c.args[k] + "' is not an absolute path";
}

nlohmann::json vec(host::Vector3 v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

// Expects X and Y as the line's first two numbers, which holds for the commands checked by
// checkPixel or checkTap but not for `touch`, whose first number is the finger id.
host::Vector2 pixel(const SessionCommand& c) {
    return {float(c.numbers[0]), float(c.numbers[1])};
}

// ---- checks

std::string checkDt(ScriptCheck& s, SessionCommand& c) {
    // The short circuit matters: numbers[0] exists only once number() has succeeded.
    if (!s.number(c, 0) || !validFrameSeconds(c.numbers[0]))
        return "dt takes a positive number of seconds, at most " + std::to_string(int(kMaxFrameSeconds));
    // Recorded while checking, so a `seconds` line further down is converted with this frame time
    // and not the one the script started with.
    s.setFrameSeconds(c.numbers[0]);
    return "";
}

// Leaves the checker's frame time alone: the limit goes to the world's clock when the line runs
// and does not change how `seconds` is counted.
std::string checkMaxDt(ScriptCheck& s, SessionCommand& c) {
    if (!s.number(c, 0) || !validFrameSeconds(c.numbers[0]))
        return "maxdt takes a positive number of seconds, at most " + std::to_string(int(kMaxFrameSeconds));
    return "";
}

std::string checkFrames(ScriptCheck& s, SessionCommand& c) {
    // Parsed as an integer, so the count reaches run() already whole, which its cast relies on.
    // Zero is accepted and runs no frame.
    long long count;
    if (!parseInteger(c.args[0], count) || count < 0) return "frames takes a whole number of frames";
    return s.run(c, double(count), "frames " + c.args[0]);
}

std::string checkSeconds(ScriptCheck& s, SessionCommand& c) {
    if (!s.number(c, 0) || c.numbers[0] < 0) return "seconds takes a number of seconds";
    // Rounds up to whole frames: 1 second at 0.4 a frame is 2.5, so 3 frames run. Taking off 1e-9
    // first keeps a quotient that rounding error left just above a whole number, such as
    // 3.0000000000000004, from costing a fourth frame. The max turns the negative zero that 0
    // seconds yields into plain zero.
    return s.run(c, std::max(0.0, std::ceil(c.numbers[0] / s.frameSeconds() - 1e-9)), "seconds " + c.args[0]);
}

std::string checkPixel(ScriptCheck& s, SessionCommand& c) {
    return s.floats(c, 0, 2) ? "" : c.name + " takes two pixel coordinates";
}

// The 2 stands for the frames actTap runs, one with the pointer pressed and one after its release.
// Change both together, or the script's frame total no longer matches what is run.
std::string checkTap(ScriptCheck& s, SessionCommand& c) {
    std::string problem = checkPixel(s, c);
    return problem.empty() ? s.run(c, 2, "tap") : problem;
}

constexpr const char* kTouchUsage = "touch takes ID down X Y, ID move X Y or ID up";

// `touch ID down X Y`, `touch ID move X Y`, `touch ID up`: the finger's id is the line's first number.
std::string checkTouch(ScriptCheck& s, SessionCommand& c) {
    long long id;
    if (!parseInteger(c.args[0], id) || id < 0 || id >= host::Input::kMaxFingers)
        return "touch takes a finger id from 0 to " + std::to_string(host::Input::kMaxFingers - 1);
    // Pushed before the coordinates, so the id is number 0 and X and Y are numbers 1 and 2. An
    // `up` line keeps the id alone, and actTouch tells the forms apart by that count.
    c.numbers.push_back(double(id));
    const std::string& action = c.args[1];
    // The exact word count is tested here because the table only bounds it between 2 and 4, which
    // would let `touch 0 down 5` or `touch 0 up 5 5` through. The size test also has to come
    // before floats(), which reads words 2 and 3.
    if ((action == "down" || action == "move") && c.args.size() == 4 && s.floats(c, 2, 2)) return "";
    if (action == "up" && c.args.size() == 2) return "";
    return kTouchUsage;
}

std::string checkTimeScale(ScriptCheck& s, SessionCommand& c) {
    return s.number(c, 0) && c.numbers[0] >= 0 && c.numbers[0] <= kMaxTimeScale
               ? ""
               : "timescale takes a number from 0 to " + std::to_string(int(kMaxTimeScale));
}

std::string checkPlace(ScriptCheck& s, SessionCommand& c) {
    // The coordinates start at word 1 but become numbers 0 to 2, which is how the action reads
    // them.
    return isPath(c.args[0]) && s.floats(c, 1, 3) ? "" : "place takes a path and three numbers";
}

std::string checkPath(ScriptCheck&, SessionCommand& c) {
    return pathAt(c, 0);
}

// The path is checked first, so a malformed line adds nothing to the frame total. The single frame
// counted is the one the action runs after queueing the click.
std::string checkClick(ScriptCheck& s, SessionCommand& c) {
    std::string problem = pathAt(c, 0);
    return problem.empty() ? s.run(c, 1, "click") : problem;
}

// Counts the one frame actButton runs between press and release; the button's name is not checked
// here.
std::string checkButton(ScriptCheck& s, SessionCommand& c) {
    return s.run(c, 1, "button");
}

std::string checkPaths(ScriptCheck&, SessionCommand& c) {
    for (std::size_t k = 0; k < c.args.size(); ++k)
        if (std::string problem = pathAt(c, k); !problem.empty()) return problem;
    return "";
}

// `set PATH Type.field ...` and `call PATH Type.Operation ...`.
std::string checkMember(ScriptCheck&, SessionCommand& c) {
    if (std::string problem = pathAt(c, 0); !problem.empty()) return problem;
    if (c.args[1].find('.') == std::string::npos)
        return c.name + " takes Type." + (c.name == "set" ? "field" : "Operation");
    return "";
}

std::string checkApp(ScriptCheck&, SessionCommand& c) {
    return c.args[0] == "background" || c.args[0] == "foreground" ? "" : "app takes background or foreground";
}

// For a command of words, word 0 is the word itself (`latency`), so the seconds are word 1 of the
// line but number 0.
std::string checkAdsLatency(ScriptCheck& s, SessionCommand& c) {
    return s.number(c, 1) && c.numbers[0] >= 0 ? "" : "ads latency takes seconds";
}

std::string checkClock(ScriptCheck&, SessionCommand& c) {
    const std::string& a = c.args[0];
    // The plus sign is optional: `+60` and `60` both advance the clock by 60 seconds. Negative
    // steps are refused, so a script can't turn the clock back.
    const std::string seconds = !a.empty() && a.front() == '+' ? a.substr(1) : a;
    double d;
    if (!parseNumber(seconds, d) || d < 0 || d > kMaxClockStep)
        return "clock takes +SECONDS, at most " + std::to_string((long long)kMaxClockStep);
    c.numbers.push_back(d);
    return "";
}

// Accepts no words (the action reports the stored values) or exactly a key and a value. The table
// allows any number of words because a quoted key containing blanks is only joined into one word
// here.
std::string checkPrefs(ScriptCheck&, SessionCommand& c) {
    // The key is one word, or a JSON string (as the recorder writes a key with blanks or newlines).
    if (!c.rest.empty() && c.rest.front() == '"') {
        std::string_view rest;
        const std::optional<std::string> key = readScriptWord(c.rest, rest);
        if (!key) return "a quoted preference key is a JSON string";
        // Rebuilds the words from the raw text, with the decoded key as word 0. The line `prefs
        // "high score" 7` becomes the two words high score and 7, so the count tests below see a
        // key and a value.
        std::vector<std::string> args{*key};
        for (std::istringstream words{std::string(rest)}; words;)
            if (std::string w; words >> w) args.push_back(w);
        c.args = std::move(args);
    }
    if (c.args.size() == 1) return "prefs takes KEY VALUE, or nothing";
    if (c.args.size() > 2) return "prefs takes KEY VALUE, or nothing";
    if (c.args.size() == 2) {
        long long i;
        // The range test precedes storage as a double, which holds 32-bit integers exactly, so the
        // action's cast back to int loses nothing.
        if (!parseInteger(c.args[1], i) || i < INT32_MIN || i > INT32_MAX)
            return "a preference value is a 32-bit integer";
        c.numbers.push_back(double(i));
    }
    return "";
}

std::string checkScreen(ScriptCheck&, SessionCommand& c) {
    int w, h;
    if (!parseScreenSize(c.args[0], w, h))
        return "screen takes WxH, e.g. 720x1280 (at most " + std::to_string(kMaxScreen) + " each way)";
    c.numbers = {double(w), double(h)};
    return "";
}

// ---- actions

host::World& worldOf(SessionRunner& r) {
    return r.host().world();
}

// The `ads` actions go through here, so running one with another network in place stops the script
// with a message instead of using a null pointer.
host::StandInAdNetwork& standIn(SessionRunner& r) {
    host::StandInAdNetwork* ads = worldOf(r).ads().standIn();
    if (!ads) throw CommandFault{"the advertising network is not the stand-in"};
    return *ads;
}

void actPrefs(SessionRunner& r, const SessionCommand& c) {
    if (c.args.size() == 2) {
        r.host().prefs().setInt(c.args[0], int(c.numbers[0]));
        return;
    }
    // The keys are unique and sorted already: appended, not looked up one by one.
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    // Works on the container beneath the ordered object, whose normal insertion scans the existing
    // keys each time and would make a large store quadratic. Appending skips that scan, so a
    // repeated key would be written twice.
    auto& entries = values.get_ref<nlohmann::ordered_json::object_t&>();
    entries.reserve(r.host().prefs().values().size());
    for (const auto& [key, value] : r.host().prefs().values())
        entries.emplace_back(key, value);
    r.events().emit({{"kind", "prefs"}, {"values", values}});
}

// The frame after the press lets the world see the pointer held, and the frame after the release
// lets it see the pointer lifted. Without a frame in between, both would fall into the same one.
void actTap(SessionRunner& r, const SessionCommand& c) {
    worldOf(r).input().pressPointer(pixel(c));
    r.runFrames(1);
    worldOf(r).input().releasePointer();
    r.runFrames(1);
}

void actTouch(SessionRunner& r, const SessionCommand& c) {
    host::Input& input = worldOf(r).input();
    const int id = int(c.numbers[0]);
    // Null is treated as a finger that is not down, so the first `down` of an id is accepted and a
    // `move` or `up` before it is a fault.
    const host::Input::Pointer* finger = input.pointer(id);
    const bool down = finger && finger->held;
    const std::string name = "finger " + std::to_string(id);
    // An `up` line carries no position, so this stays at the origin and is not used.
    const host::Vector2 at =
        c.numbers.size() == 3 ? host::Vector2{float(c.numbers[1]), float(c.numbers[2])} : host::Vector2{};
    if (c.args[1] == "down") {
        // Two presses in a row are refused rather than merged, so each `down` starts a touch of
        // its own.
        if (down) throw CommandFault{name + " is down already"};
        // Input keeps one press and one release of a pointer a frame, not their order.
        if (finger && finger->upThisFrame)
            throw CommandFault{name + " was lifted in this frame: run a frame before it comes down again"};
        input.pressPointer(id, at);
        return;
    }
    if (!down) throw CommandFault{name + " is not down"};
    if (c.args[1] == "move")
        input.movePointer(id, at);
    else
        input.releasePointer(id);
}

// Unlike actTap, no frame follows the release, so it first shows in whichever frame runs next.
// `press` and `release` do the same halves without running a frame.
void actButton(SessionRunner& r, const SessionCommand& c) {
    worldOf(r).input().pressButton(c.args[0]);
    r.runFrames(1);
    worldOf(r).input().releaseButton(c.args[0]);
}

void actWorld(SessionRunner& r, const SessionCommand&) {
    host::World& world = worldOf(r);
    host::SceneObject* selected = world.input().selection();
    r.events().emit({{"kind", "world"},
                     {"timeScale", tidyNumbers(nlohmann::json(world.time().timeScale()))},
                     {"gravity", tidyNumbers(vec(world.physics().gravity()))},
                     {"volume", tidyNumbers(nlohmann::json(world.audio().volume()))},
                     {"scene", world.scenes().activeName()},
                     {"objects", world.objectCount()},
                     {"selection", selected ? nlohmann::json(selected->path()) : nlohmann::json(nullptr)}});
}

void actDump(SessionRunner& r, const SessionCommand& c) {
    // Each path yields its own event, emitted before the next path is looked up, so a fault at a
    // later path leaves the earlier dumps in the output.
    for (const std::string& path : c.args) {
        const host::SceneObject& o = r.object(path);
        const host::Transform& t = o.transform();
        nlohmann::ordered_json components = nlohmann::ordered_json::array();
        for (const auto& component : o.components()) {
            // Components already marked destroyed can still be in the list, and are left out of
            // the dump.
            if (component->destroyed()) continue;
            nlohmann::ordered_json fields = nlohmann::ordered_json::object();
            // `enabled` is skipped among the fields because the entry reports it separately, next
            // to the type.
            for (const host::FieldInfo& f : component->classInfo().fields)
                if (f.name != "enabled") fields[f.name] = f.dump(f.access(*component));
            nlohmann::ordered_json entry;
            entry["type"] = component->classInfo().name;
            entry["enabled"] = component->enabled();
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
        r.events().emit(event);
    }
}

// The words after PATH and Type.Operation, taken parameter by parameter: an object is a path (or null), a
// vector three numbers; a string that is the last parameter takes the rest of the line.
void callArgs(SessionRunner& r, const SessionCommand& c, host::Binding& binding) {
    const host::ArgKind kinds[host::kMaxArgs] = {binding.op->arg, binding.op->arg2};
    const std::string& typeOp = c.args[1];
    // Builds the message from the kinds the operation declares, joined by "and", and only when a
    // mismatch is thrown.
    const auto takes = [&] {
        std::string s;
        for (host::ArgKind k : kinds)
            if (k != host::ArgKind::None) s += (s.empty() ? "" : " and ") + std::string(host::argKindName(k));
        return CommandFault{typeOp + " takes " + (s.empty() ? std::string("no argument") : s)};
    };
    std::size_t next = 2;
    host::Arg* out[host::kMaxArgs] = {&binding.arg, &binding.arg2};
    for (int i = 0; i < host::kMaxArgs && kinds[i] != host::ArgKind::None; ++i) {
        // Parameters are filled from the front, so this one is last when it is in the final slot
        // or the next slot is None.
        const bool last = i + 1 == host::kMaxArgs || kinds[i + 1] == host::ArgKind::None;
        if (kinds[i] == host::ArgKind::Vector) {
            double v[3];
            // The bounds test runs before the word is read, so too few numbers give the usage
            // fault and not a read past the end. The float limit guards the narrowing below.
            for (double& d : v)
                if (next >= c.args.size() || !parseNumber(c.args[next++], d) ||
                    std::abs(d) > std::numeric_limits<float>::max())
                    throw takes();
            *out[i] = host::Vector3{float(v[0]), float(v[1]), float(v[2])};
        } else if (kinds[i] == host::ArgKind::Object) {
            if (next >= c.args.size()) throw takes();
            // The literal word null gives an empty reference; any other word has to name an
            // object.
            const std::string& path = c.args[next++];
            *out[i] = path == "null" ? host::Ref<host::SceneObject>()
                                     : host::Ref<host::SceneObject>(&r.object(path));
        } else {
            // Only the last parameter reads the raw line, which lets a string contain blanks. An
            // earlier one gets a single word, so in `call /A T.Op one two three` a string in first
            // place takes one and a string in second place takes two three.
            const std::string text = last                   ? afterWords(c.rest, int(next))
                                     : next < c.args.size() ? c.args[next]
                                                            : "";
            host::Arg raw;
            if (!parseCallArgument(text, raw))
                throw CommandFault{"'" + text + "' is beyond the range of a float"};
            // A last parameter has used up the rest of the line, so next jumps to the end and the
            // leftover test after the loop passes.
            next = last ? c.args.size() : next + 1;
            if (!host::convertArg(raw, kinds[i], *out[i])) throw takes();
        }
    }
    // Words beyond the declared parameters are a fault, including any word given to an operation
    // that takes none.
    if (next < c.args.size()) throw takes();
    if (kinds[0] == host::ArgKind::None) binding.arg = std::monostate{};
}

// The steps depend on each other: resolveCall fills in the type and operation, aim ties them to a
// component of the target, and callArgs reads the operation's parameter kinds. Arguments are
// converted before invoke, so a bad one stops the run without calling the operation.
void actCall(SessionRunner& r, const SessionCommand& c) {
    host::SceneObject& target = r.object(c.args[0]);
    const std::string& typeOp = c.args[1];
    host::Binding binding;
    switch (host::resolveCall(typeOp, binding)) {
    case host::BindingFault::UnknownType:
        throw CommandFault{"unknown type '" + std::string(host::typeNameOf(typeOp)) + "'"};
    case host::BindingFault::UnknownOperation:
        throw CommandFault{"unknown operation '" + typeOp + "'"};
    default:
        break;
    }
    if (host::aim(binding, target) == host::BindingFault::NoComponent)
        throw CommandFault{"'" + c.args[0] + "' has no " + binding.type->name};
    callArgs(r, c, binding);
    binding.invoke(worldOf(r));
}

void actSet(SessionRunner& r, const SessionCommand& c) {
    host::SceneObject& target = r.object(c.args[0]);
    const std::string& typeField = c.args[1];
    // Splits at the first dot, which checkMember has made sure exists. `Door.speed` gives type
    // Door and field speed.
    const std::size_t dot = typeField.find('.');
    const std::string typeName = typeField.substr(0, dot), fieldName = typeField.substr(dot + 1);
    const host::ClassInfo* type = host::ClassRegistry::instance().find(typeName);
    if (!type) throw CommandFault{"unknown type '" + typeName + "'"};
    host::Component* component = target.findComponent(*type);
    if (!component) throw CommandFault{"'" + c.args[0] + "' has no " + typeName};
    const host::FieldInfo* field = type->findField(fieldName);
    if (!field) throw CommandFault{"unknown field '" + typeField + "'"};
    // Keeps a script from changing state that scene data could not set either.
    if (!field->isPublic)
        throw CommandFault{"'" + typeField +
                           "' is private state: scene data and set write public fields only"};
    std::string error;
    host::SceneLoader loader(worldOf(r));
    // The value is the raw text after the first two words, so one containing blanks reaches the
    // loader in one piece.
    if (!loader.setField(*component, *field, afterWords(c.rest, 2), error))
        throw CommandFault{typeField + ": " + error};
}

// Counts the siblings that share a name, reporting 0 rather than a fault when the parent is
// missing. For `/A/B[2]` the parent is /A and the name B, so every live child of /A called B
// counts, whatever the index. Inactive objects count too, as only destroyed ones are skipped.
void actCount(SessionRunner& r, const SessionCommand& c) {
    const std::string& path = c.args[0];
    const std::size_t slash = path.find_last_of('/');
    const std::string parentPath = path.substr(0, slash), name = path.substr(slash + 1);
    std::string base = name;
    // Cuts a trailing index such as [2]. A name ending in ] with no [ stays whole, because rfind
    // then gives npos and substr takes everything.
    if (!base.empty() && base.back() == ']') base = base.substr(0, base.rfind('['));
    host::World& world = worldOf(r);
    const std::vector<host::SceneObject*>* siblings = &world.roots();
    // An empty parent means a path such as `/B`, whose siblings are the scene's roots, already
    // chosen above.
    if (!parentPath.empty()) {
        host::SceneObject* parent = world.find(parentPath);
        siblings = parent ? &parent->transform().children() : nullptr;
    }
    int n = 0;
    if (siblings)
        for (host::SceneObject* s : *siblings)
            if (!s->destroyed() && s->name() == base) ++n;
    r.events().emit({{"kind", "count"}, {"path", path}, {"n", n}});
}

nlohmann::ordered_json rect(const host::ScreenRect& r) {
    return {r.x, r.y, r.width, r.height};
}

// The text fields are written only for widgets that have text, so a reader of the event must treat
// them as optional. Numbers are tidied once over the finished event, which covers the nested
// rectangles as well.
void actLayout(SessionRunner& r, const SessionCommand&) {
    const host::World& world = worldOf(r);
    nlohmann::ordered_json widgets = nlohmann::ordered_json::array();
    for (const host::WidgetBox& box : host::layoutOf(world)) {
        nlohmann::ordered_json w;
        w["path"] = box.object->path();
        w["rect"] = rect(box.rect);
        w["interactive"] = box.interactive;
        w["blocker"] = box.blocker;
        if (box.text) {
            w["text"] = *box.text;
            w["fontSize"] = box.fontSize;
            w["textLines"] = box.textLines;
            w["textSize"] = {box.textWidth, box.textHeight};
            w["textFits"] = box.textFits;
            w["textDrawable"] = box.textDrawable;
        }
        widgets.push_back(std::move(w));
    }
    nlohmann::ordered_json ads = nlohmann::ordered_json::array();
    for (const host::AdOnScreen& ad : host::adsOnScreen(world))
        ads.push_back({{"format", ad.format}, {"unit", ad.unit}, {"rect", rect(ad.rect)}});
    nlohmann::ordered_json event;
    event["kind"] = "layout";
    event["screen"] = {world.screenWidth(), world.screenHeight()};
    event["scale"] = world.ui().scale();
    event["widgets"] = std::move(widgets);
    event["ads"] = std::move(ads);
    r.events().emit(tidyNumbers(event));
}

void actLoad(SessionRunner& r, const SessionCommand& c) {
    std::string error;
    // Loads within the command itself, so a scene that can't be loaded stops the script at this
    // line with the loader's message.
    if (!worldOf(r).scenes().loadNow(c.args[0], error)) throw CommandFault{error};
}

// clang-format off
constexpr CommandEntry kCommands[] = {
    // Stage-setting: these act before the first scene loads.
    {"dt", "", 1, 1, false, checkDt,
     [](SessionRunner& r, const SessionCommand& c) { r.setFrameSeconds(c.numbers[0]); }},
    {"maxdt", "", 1, 1, false, checkMaxDt,
     [](SessionRunner& r, const SessionCommand& c) { worldOf(r).time().setMaximumDeltaTime(c.numbers[0]); }},
    {"ads", "fill", 0, 0, false, nullptr,
     [](SessionRunner& r, const SessionCommand&) { standIn(r).setFill(true); }},
    {"ads", "nofill", 0, 0, false, nullptr,
     [](SessionRunner& r, const SessionCommand&) { standIn(r).setFill(false); }},
    {"ads", "latency", 1, 1, false, checkAdsLatency,
     [](SessionRunner& r, const SessionCommand& c) { standIn(r).setLatency(c.numbers[0]); },
     "ads latency takes seconds"},
    {"ads", "failshow", 0, 0, false, nullptr,
     [](SessionRunner& r, const SessionCommand&) { standIn(r).failNextShow(); }},
    {"ads", "close", 0, 0, false, nullptr,
     [](SessionRunner& r, const SessionCommand&) { standIn(r).closeShowing(true); }},
    {"ads", "skip", 0, 0, false, nullptr,
     [](SessionRunner& r, const SessionCommand&) { standIn(r).closeShowing(false); }},
    {"clock", "", 1, 1, false, checkClock,
     [](SessionRunner& r, const SessionCommand& c) { r.host().platform().clock.advance(c.numbers[0]); }},
    {"prefs", "", 0, -1, false, checkPrefs, actPrefs},
    {"screen", "", 1, 1, false, checkScreen,
     [](SessionRunner& r, const SessionCommand& c) {
         // Both numbers come from whole sizes that checkScreen parsed, so the casts back to int
         // are exact.
         worldOf(r).input().setScreenSize(int(c.numbers[0]), int(c.numbers[1]));
     }},
    // In the scene.
    {"frames", "", 1, 1, true, checkFrames,
     [](SessionRunner& r, const SessionCommand& c) { r.runFrames(c.frames); }},
    {"seconds", "", 1, 1, true, checkSeconds,
     [](SessionRunner& r, const SessionCommand& c) { r.runFrames(c.frames); }},
    {"tap", "", 2, 2, true, checkTap, actTap},
    {"down", "", 2, 2, true, checkPixel,
     [](SessionRunner& r, const SessionCommand& c) { worldOf(r).input().pressPointer(pixel(c)); }},
    {"move", "", 2, 2, true, checkPixel,
     [](SessionRunner& r, const SessionCommand& c) { worldOf(r).input().movePointer(pixel(c)); }},
    {"up", "", 0, 0, true, nullptr,
     [](SessionRunner& r, const SessionCommand&) { worldOf(r).input().releasePointer(); }},
    {"touch", "", 2, 4, true, checkTouch, actTouch, kTouchUsage},
    {"click", "", 1, 1, true, checkClick,
     [](SessionRunner& r, const SessionCommand& c) {
         // The click is only queued here; the frame that follows gives the UI its turn to handle
         // it before the next line runs.
         worldOf(r).ui().queueClick(r.object(c.args[0]));
         r.runFrames(1);
     }},
    {"call", "", 2, -1, true, checkMember, actCall},
    {"set", "", 3, -1, true, checkMember, actSet},
    {"timescale", "", 1, 1, true, checkTimeScale,
     [](SessionRunner& r, const SessionCommand& c) { worldOf(r).time().setTimeScale(float(c.numbers[0])); }},
    {"place", "", 4, 4, true, checkPlace,
     [](SessionRunner& r, const SessionCommand& c) {
         // Numbers 0 to 2 are X, Y and Z; the path was not a number and takes no place among them.
         r.object(c.args[0]).transform().setPosition(
             {float(c.numbers[0]), float(c.numbers[1]), float(c.numbers[2])});
     }},
    {"activate", "", 1, 1, true, checkPath,
     [](SessionRunner& r, const SessionCommand& c) { r.object(c.args[0]).setActive(true); }},
    {"deactivate", "", 1, 1, true, checkPath,
     [](SessionRunner& r, const SessionCommand& c) { r.object(c.args[0]).setActive(false); }},
    {"button", "", 1, 1, true, checkButton, actButton},
    {"press", "", 1, 1, true, nullptr,
     [](SessionRunner& r, const SessionCommand& c) { worldOf(r).input().pressButton(c.args[0]); }},
    {"release", "", 1, 1, true, nullptr,
     [](SessionRunner& r, const SessionCommand& c) { worldOf(r).input().releaseButton(c.args[0]); }},
    {"app", "", 1, 1, true, checkApp,
     [](SessionRunner& r, const SessionCommand& c) { worldOf(r).reportAppState(c.args[0] == "foreground"); }},
    {"hash", "", 0, 0, true, nullptr,
     [](SessionRunner& r, const SessionCommand&) {
         // Digests the world as it stands, without running a frame first.
         r.events().emit({{"kind", "hash"}, {"value", worldDigest(worldOf(r))}});
     }},
    {"dump", "", 1, -1, true, checkPaths, actDump},
    {"world", "", 0, 0, true, nullptr, actWorld},
    {"load", "", 1, 1, true, nullptr, actLoad},
    {"count", "", 1, 1, true, checkPath, actCount},
    {"layout", "", 0, 0, true, nullptr, actLayout},
};
// clang-format on

bool hasShape(const CommandEntry& entry, int words) {
    // A negative maxArgs means no upper limit. For a command of words, the count passed in leaves
    // out the word itself.
    return words >= entry.minArgs && (entry.maxArgs < 0 || words <= entry.maxArgs);
}

std::string wrongNumber(const std::string& name) {
    return "wrong number of arguments for '" + name + "'";
}

// A command of words (`ads WORD ...`): its entry by the first word; the message lists the words.
std::string resolveWord(ScriptCheck& check, SessionCommand& c) {
    std::string list;
    int mostWords = 0;
    const CommandEntry* entry = nullptr;
    // Runs through the whole table without stopping at a match, since the message needs every word
    // of the command. For `ads` the list becomes "fill, nofill, latency S, failshow, close or
    // skip".
    for (const CommandEntry& s : kCommands) {
        if (s.name != c.name) continue;
        list += std::string(list.empty() ? "" : ", ") + std::string(s.word) + (s.maxArgs > 0 ? " S" : "");
        // The longest form, counting the word itself: for `ads` that is 2, from latency and its
        // seconds. So `ads latency 1 2` is a wrong number of arguments, while `ads fill 3` passes
        // this bound and fails hasShape below. Rows with a word need a finite maxArgs for this to
        // hold.
        mostWords = std::max(mostWords, 1 + s.maxArgs);
        if (!c.args.empty() && s.word == c.args[0]) entry = &s;
    }
    if (c.args.empty() || int(c.args.size()) > mostWords) return wrongNumber(c.name);
    if (const std::size_t last = list.rfind(", "); last != std::string::npos) list.replace(last, 2, " or ");
    if (!entry) return c.name + " takes " + list;
    if (!hasShape(*entry, int(c.args.size()) - 1))
        return entry->usage ? entry->usage : c.name + " takes " + list;
    c.entry = entry;
    return entry->check ? entry->check(check, c) : "";
}

} // namespace

// The first row with the name decides the route: if it has a word, resolveWord searches the rows
// again. Rows sharing a name must therefore all have a word. The shape is tested before the check
// runs, which lets checks index the required words without testing the size.
std::string resolveCommand(ScriptCheck& check, SessionCommand& c) {
    const CommandEntry* entry = nullptr;
    for (const CommandEntry& s : kCommands)
        if (s.name == c.name) {
            entry = &s;
            break;
        }
    if (!entry) return "unknown command '" + c.name + "'";
    if (!entry->word.empty()) return resolveWord(check, c);
    if (!hasShape(*entry, int(c.args.size()))) return entry->usage ? entry->usage : wrongNumber(c.name);
    // Set before the check, so a line whose check fails has an entry as well; only the returned
    // text tells whether the line is fine. The pointer leads into the constant table and stays
    // valid for the whole run.
    c.entry = entry;
    return entry->check ? entry->check(check, c) : "";
}

} // namespace app
