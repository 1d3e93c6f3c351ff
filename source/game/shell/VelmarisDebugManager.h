// VelmarisDebugManager: the developer's toolbox beside the running game. It follows Ctrl and Shift, holds
// the program-wide debug mode and logging switches, steps the timing HUD on Ctrl+F1, shows the scene's
// input on Ctrl+I, and switches debug mode when the switch word is typed with Ctrl and Shift held.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/ApplicationClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"
#include "tools/SceneObjectMixin.h"

#include <map>
#include <set>
#include <string>

class DebugHud;
class GenericScreen;
class IBaseDataClass;
class TextItem;
class TimingGraph;

namespace engine {
class PersistKey;
struct UpdateContext;
} // namespace engine

class VelmarisDebugManager : public VelmarisClassInstance<VelmarisDebugManagerClass>,
                             public sigslot::HasSlots,
                             public SceneObjectMixin,
                             public engine::Object {
public:
    static constexpr int kKeyShift = 16;
    static constexpr int kKeyControl = 17;
    static constexpr int kKeyI = 73;
    static constexpr int kKeyF1 = 112;
    static constexpr int kKeyF2 = 113;
    static constexpr const char* kFontName = "res/fonts/debug.xml";
    static constexpr const char* kTreeStatsLayout = "config/screens/debug/treestats.xml";
    static constexpr const char* kSwitchWord = "tornquil";

    // Publishes itself as the program's debug manager and listens to the engine's keys and frames.
    explicit VelmarisDebugManager(VelmarisDebugManagerClass* dataClass);
    ~VelmarisDebugManager() override;

    virtual void onKeyDown(int keyCode);
    virtual void onKeyUp(int keyCode);
    void onUpdate(engine::UpdateContext* ctx);

    // A flag that is on while the key is down with Ctrl held.
    void addHoldAction(int keyCode, const std::string& flag) { m_holdActions[keyCode].insert(flag); }
    // A flag that flips when the key is released with Ctrl held.
    void addToggleAction(int keyCode, const std::string& flag) { m_toggleActions[keyCode].insert(flag); }
    void setFlag(const std::string& name, bool value);
    void toggleFlag(const std::string& name);
    // Logging, and the engine's log, follow debug mode.
    void setDebugMode(bool on);
    // The start-up decides logging apart from debug mode: "log" alone logs without the debug actions.
    void setLogging(bool on);
    bool isDebugChordHeld() const { return m_ctrlHeld && m_shiftHeld && m_debugMode; }
    // Whether the key that went down last was taken as the next letter of the switch word: then it is that and
    // no debug key. The manager hears every key before the game does (it listens from the application's start).
    bool isSwitchWordKey(int keyCode) const { return keyCode != 0 && keyCode == m_switchWordKey; }
    // A log line while logging is on; nothing otherwise.
    void logf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool isDebugDraw() const { return m_debugDraw; }
    bool isCtrlHeld() const { return m_ctrlHeld; }
    bool isShiftHeld() const { return m_shiftHeld; }
    bool isDebugMode() const { return m_debugMode; }
    bool isLogging() const { return m_logging; }
    bool getFlag(const std::string& name) const;
    size_t getSwitchProgress() const { return m_progress; }
    DebugHud* getHud() const { return m_hud.get(); }
    TimingGraph* getTimingGraph() const { return m_timingGraph.get(); }
    TextItem* getInfoText() const { return m_infoText.get(); }
    GenericScreen* getTreeStatsScreen() const { return m_treeStats.get(); }
    // The signal of a flag, made on first use; it carries the flag's name and new value.
    sigslot::signal2<const std::string&, bool>& flagSignal(const std::string& name) { return m_flagSignals[name]; }

    // The instance factory of VelmarisDebugManagerClass: a new manager (count 0), or null.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();
    // The program's manager, or null before the first one exists.
    static VelmarisDebugManager* getInstance();
    // Lets the program's manager go, as at the end of the program.
    static void releaseInstance();

private:
    void createInfoText();
    void pressF1();
    bool isNextSwitchWordLetter(int keyCode) const;
    void advanceSwitchWord(int keyCode);

    bool m_debugDraw = false;
    bool m_ctrlHeld = false;
    bool m_shiftHeld = false;
    engine::Ref<DebugHud> m_hud;
    std::map<int, std::set<std::string>> m_toggleActions;
    std::map<int, std::set<std::string>> m_holdActions;
    std::map<std::string, bool> m_flags;
    std::map<std::string, sigslot::signal2<const std::string&, bool>> m_flagSignals;
    engine::Ref<GenericScreen> m_treeStats;
    bool m_debugMode = false;
    engine::Ref<TimingGraph> m_timingGraph;
    engine::Ref<TextItem> m_infoText;
    std::string m_switchWord = kSwitchWord;
    size_t m_progress = 0;
    int m_switchWordKey = 0;
    bool m_logging = false;
};
