// RequiredNames: the table. Later screens and classes add their rows here.
#include "devtools/contentlint/RequiredNames.h"

namespace contentlint {

namespace {

constexpr const char* kCredits = "config/screens/menus/storyCredits.xml";
// The layout of the journal class "naked", which the credits and the high scores open in.
constexpr const char* kJournal = "config/screens/menus/journal.xml";

const std::vector<Requirement> kRequired = {
    {Need::DataSet, "", "baseset"},
    {Need::Item, "appoptions", "std"},
    {Need::Item, "debugmanager", "std"},
    {Need::Item, "mousecursormgr", "std"},
    {Need::Item, "highscorescreen", "timed"},
    {Need::Item, "highscorescreen", "untimed"},
    {Need::Item, "journalclass", "naked"},

    {Need::AppKey, "", "vendorname"},
    {Need::AppKey, "", "gamekey"},
    {Need::AppKey, "", "gametitle"},
    {Need::AppKey, "", "sceneclass"},
    {Need::AppKey, "", "initialdataset"},
    {Need::AppKey, "", "titlemusic"},
    {Need::AppKey, "", "mainmenulayout"},
    {Need::AppKey, "", "optionsmenulayout"},
    {Need::AppKey, "", "userselectlayout"},
    {Need::AppKey, "", "userentrylayout"},
    {Need::AppKey, "", "userdeletelayout"},
    {Need::AppKey, "", "loadingscreenlayout"},
    {Need::AppKey, "", "quitconfirmdialog"},
    {Need::AppKey, "", "windowoverlayout"},

    {Need::SceneRegion, "", "sky"},
    {Need::SceneRegion, "", "land"},
    // The menu stacks' layers, then every layer the game puts its objects into.
    {Need::SceneLayer, "", "skymenu"},
    {Need::SceneLayer, "", "skymenu_under"},
    {Need::SceneLayer, "", "darken_sky"},
    {Need::SceneLayer, "", "skymenupopup"},
    {Need::SceneLayer, "", "darken_skypopup"},
    {Need::SceneLayer, "", "menu"},
    {Need::SceneLayer, "", "menu_under"},
    {Need::SceneLayer, "", "darken"},
    {Need::SceneLayer, "", "menupopup"},
    {Need::SceneLayer, "", "darkenpopup"},
    {Need::SceneLayer, "", "windowoverlay"},
    {Need::SceneLayer, "", "fx"},
    {Need::SceneLayer, "", "map"},
    {Need::SceneLayer, "", "main"},
    {Need::SceneLayer, "", "splats"},
    {Need::SceneLayer, "", "hud"},
    {Need::SceneLayer, "", "journal"},
    {Need::SceneLayer, "", "underfx"},
    {Need::SceneLayer, "", "midas"},
    {Need::SceneLayer, "", "underhud"},
    {Need::SceneLayer, "", "skybg"},
    {Need::SceneLayer, "", "background"},
    {Need::SceneLayer, "", "coins"},
    {Need::SceneLayer, "", "tooltip"},
    {Need::SceneLayer, "", "tooltip_over"},
    {Need::SceneLayer, "", "bonuslevelthingies"},

    {Need::ThemeFont, "", "debugfont"},
    // The sounds the code plays by a name of its own rather than one from data.
    {Need::ThemeSound, "", "acidspit"},
    {Need::ThemeSound, "", "acideat"},
    {Need::ThemeSound, "", "spinnercountdown"},
    {Need::ThemeSound, "", "pathexplode13+"},
    {Need::ThemeSound, "", "timerfreezebreak"},
    {Need::ThemeSound, "", "gameover"},
    {Need::ThemeSound, "", "levelcomplete"},
    {Need::ThemeSound, "", "menuclick"},

    {Need::Component, "windowoverlayout", "restore"},
    {Need::Component, "mainmenulayout", "currentUserName"},
    {Need::Component, "mainmenulayout", "welcome"},
    {Need::Component, "mainmenulayout", "welcomeback"},
    {Need::Component, "mainmenulayout", "heromodeenabled"},
    {Need::Component, "optionsmenulayout", "soundOptionCheck"},
    {Need::Component, "optionsmenulayout", "musicOptionCheck"},
    {Need::Component, "optionsmenulayout", "fullScreenOptionCheck"},
    {Need::Component, "optionsmenulayout", "fullscreenOptionGrp"},
    {Need::Component, "optionsmenulayout", "customCursorOptionCheck"},
    {Need::Component, "optionsmenulayout", "timerTextOptionCheck"},
    {Need::Component, "optionsmenulayout", "showTooltipCheckBox"},
    {Need::Component, "optionsmenulayout", "VersionText"},
    {Need::Component, "userselectlayout", "userList"},
    {Need::Component, "userselectlayout", "new"},
    {Need::Component, "userselectlayout", "delete"},
    {Need::Component, "userselectlayout", "select"},
    {Need::Component, "userentrylayout", "nameEntry"},
    {Need::Component, "userentrylayout", "nameEmpty"},
    {Need::Component, "userentrylayout", "nameRefused"},
    {Need::Component, "userentrylayout", "cancel"},
    {Need::Component, "userdeletelayout", "confirmString"},
    {Need::Component, "loadingscreenlayout", "loadbar"},
    {Need::Component, "loadingscreenlayout", "3LogoGrp"},
    {Need::Component, "loadingscreenlayout", "4LogoGrp"},
    {Need::Component, kJournal, "scrolltop"},
    {Need::Component, kJournal, "scrollbottom"},
    {Need::Component, kJournal, "clientarea"},
    // The continue question's count of the continues held.
    {Need::Component, "config/screens/askcontinue.xml", "continuesleft"},
    {Need::Component, "config/screens/askcontinuenohs.xml", "continuesleft"},

    {Need::ExitAction, "mainmenulayout", "quit"},
    {Need::ExitAction, "optionsmenulayout", "optionsDone"},
    {Need::ExitAction, "userselectlayout", "userSelectDone"},
    {Need::ExitAction, "userselectlayout", "userSelectCancel"},
    {Need::ExitAction, "userentrylayout", "userEntryDone"},
    {Need::ExitAction, "userentrylayout", "userEntryCancel"},
    {Need::ExitAction, "userdeletelayout", "deleteUserYes"},
    {Need::ExitAction, "userdeletelayout", "deleteUserNo"},
    {Need::ExitAction, "quitconfirmdialog", "quityes"},
    {Need::ExitAction, kJournal, "closejournal"},

    // The scoring events the game's code fires by name: the coins lifted off the scale, a path-length meter tier's
    // default, the jackpot count, the jackpot chest, a perfect click frenzy and the developer's Ctrl+D.
    {Need::ScoringEvent, "", "popacoin"},
    {Need::ScoringEvent, "", "scorebonuslorise"},
    {Need::ScoringEvent, "", "jackpot"},
    {Need::ScoringEvent, "", "postjackpot"},
    {Need::ScoringEvent, "", "chestlockpop"},
    {Need::ScoringEvent, "", "lostbonuschest"},
    {Need::ScoringEvent, "", "perfectclickfrenzy"},
    {Need::ScoringEvent, "", "perfectclickfrenzyabspos"},
    {Need::ScoringEvent, "", "ctrldevent"},

    // The screens the code opens by file names of its own, beside the layouts above and tools/RequiredLayouts.h: the
    // debug manager's scene-tree statistics (VelmarisDebugManager::kTreeStatsLayout).
    {Need::Screen, "", "config/screens/debug/treestats.xml"},
};

const std::vector<LayoutUse> kLayouts = {
    {"mainmenulayout", true},
    {"optionsmenulayout", true},
    {"userselectlayout", true},
    {"userentrylayout", true},
    {"userdeletelayout", true},
    {"loadingscreenlayout", false},
    {"quitconfirmdialog", true},
    {"windowoverlayout", true},
    {kCredits, true},
    {kJournal, true},
};

// The running game's waiting layouts: its menu and dialogs, the levels' and the chapters' layouts, the questions
// and the game-over screens.
const std::vector<WaitingLayout> kWaiting = {
    // Escape in the in-game menu resumes the game as its "ok" does.
    {"ingamemenulayout", {"resumegame"}, "resumegame|ok|escapekey"},
    {"ingamequitconfirmdialog", {"quityes"}, ""},
    {"endgameconfirmdialog", {"endgameyes"}, ""},
    {"levelplaytip", {}, "closemodal|ok"},
    {"successpostlevellayout", {}, "ok"},
    // The chapter's own layouts, closed by "ok".
    {"introlayout", {}, "ok"},
    {"outrolayout", {}, "ok"},
    // The continue question after a lost level: "no" (Escape too) declines, "ok" spends a continue.
    {"config/screens/askcontinue.xml", {"ok", "no"}, "no"},
    {"config/screens/askcontinuenohs.xml", {"ok", "no"}, "no"},
    {"config/screens/heromodeunlocked.xml", {}, "ok"},
    {"config/screens/menus/asknewgame.xml", {"newgame", "continuegame"}, ""},
    {"config/screens/menus/gameover.xml", {"gameoverpost"}, ""},
    {"config/screens/menus/gameovernohs.xml", {}, ""},
};

} // namespace

const std::vector<WaitingLayout>& waitingLayouts() {
    return kWaiting;
}

const std::vector<Requirement>& requiredNames() {
    return kRequired;
}

const std::vector<LayoutUse>& layoutUses() {
    return kLayouts;
}

} // namespace contentlint
