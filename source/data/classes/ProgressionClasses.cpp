// The tables of the progression records, the journal's scroll bound, the chapter's wreath and the
// map's chapter look-up.
#include "data/classes/ProgressionClasses.h"

#include "data/RecordTable.h"

#include <cmath>
#include <iterator>

namespace {

// A chapter without inline levels writes "(none)" in place of a set name.
void writePrivateSet(FieldWriter& out, const VelmarisChapterClass& chapter) {
    out.field("privateDataSet", chapter.privateDataSet ? chapter.privateDataSet->getName() : std::string("(none)"));
}

// Each wreath image is written under its world-point threshold, turned to text.
void writeWreaths(FieldWriter& out, const VelmarisChapterClass& chapter) {
    out.beginGroup("wreathImages");
    for (const auto& [points, image] : chapter.wreathImages) {
        out.field(std::to_string(points).c_str(), image);
    }
    out.endGroup();
}

// Stat names are quoted because they come from data and may hold any characters.
void writeAutoStats(FieldWriter& out, const VelmarisChapterClass& chapter) {
    out.beginGroup("autoStats");
    for (const auto& [stat, value] : chapter.autoStats) {
        out.field(FieldWriter::quote(stat).c_str(), value);
    }
    out.endGroup();
}

// The untimed table is written before the timed one, each in its own group, with the chapter names
// quoted as keys.
void writeKeypoints(FieldWriter& out, const VelmarisMapClass& map) {
    for (const auto& [group, table] : {std::pair{"untimedChapterKeypoints", &map.untimedChapterKeypoints},
                                       std::pair{"timedChapterKeypoints", &map.timedChapterKeypoints}}) {
        out.beginGroup(group);
        for (const auto& [chapter, keypoint] : *table) {
            out.field(FieldWriter::quote(chapter).c_str(), keypoint);
        }
        out.endGroup();
    }
}

void writeMapPath(FieldWriter& out, const VelmarisMapClass& map) {
    out.field("path", map.path.get());
}

// These three groups are what closeStatue and openStatueRank filled.
void writeStatues(FieldWriter& out, const VelmarisMapClass& map) {
    out.beginGroup("statueIndex");
    for (const auto& [attach, index] : map.statueIndex) {
        out.field(FieldWriter::quote(attach).c_str(), index);
    }
    out.endGroup();
    out.beginGroup("bonusLevelAttaches");
    for (const auto& [level, attach] : map.bonusLevelAttaches) {
        out.field(FieldWriter::quote(level).c_str(), attach);
    }
    out.endGroup();
    out.beginGroup("statueSiblings");
    for (const auto& [attach, siblings] : map.statueSiblings) {
        out.field(FieldWriter::quote(attach).c_str(), siblings);
    }
    out.endGroup();
}

} // namespace

// Each entry maps the attribute name read from data to the name written out, with an optional
// default. The table is built on the first call and shared.
const RecordTable<VelmarisJournalClass>& VelmarisJournalClass::fields() {
    using R = VelmarisJournalClass;
    static const RecordTable<R> table{
        field<&R::layoutFile>("layoutfile", "layoutFile"),
        field<&R::scrollSpeedMult>("scrollspeedmult", "scrollSpeedMult", 1.0f),
        field<&R::fadeTime>("fadetime", "fadeTime", 1.0f),
        field<&R::openCloseTime>("openclosetime", "openCloseTime", 1.0f),
        field<&R::backingImage>("backingimage", "backingImage"),
        field<&R::margin>("margin", "margin", 1.0f),
        field<&R::clientAreaScrollOverlap>("clientareascrolloverlap", "clientAreaScrollOverlap", 1.0f),
        field<&R::backingYOffs>("backingyoffs", "backingYOffs"),
        field<&R::scrollMinSpeed>("scrollminspeed", "scrollMinSpeed"),
        field<&R::minOpenDistance>("minopendistance", "minOpenDistance"),
        field<&R::autoPageUp>("autopageup", "autoPageUp"),
        field<&R::autoClose>("autoclose", "autoClose"),
        field<&R::autoPageDown>("autopagedown", "autoPageDown"),
    };
    return table;
}

// A negative scrollminspeed acts as its magnitude: -20 gives 20.
float VelmarisJournalClass::getScrollMinSpeed() const {
    return std::fabs(scrollMinSpeed);
}

// The custom entries only write derived state. "baseclass" is accepted here but read by the
// loader, not by the table.
const RecordTable<VelmarisChapterClass>& VelmarisChapterClass::fields() {
    using R = VelmarisChapterClass;
    static const RecordTable<R> table{
        custom<&writePrivateSet>(),
        field<&R::chapterDataSet>("chapterdataset", "chapterDataSet"),
        field<&R::chapterPreDataSet>("chapterpredataset", "chapterPreDataSet"),
        field<&R::levelProgression>("levelprogression", "levelProgression").replaces(),
        // Lower case, never inherited; by default the chapter's own name.
        field<&R::mapKeypoint>("mapkeypoint", "mapKeypoint").readByCode(),
        field<&R::introLayout>("introlayout", "introLayout"),
        field<&R::outroLayout>("outrolayout", "outroLayout"),
        field<&R::introBackgroundLayout>("introbackgroundlayout", "introBackgroundLayout"),
        field<&R::buildingScript>("buildingscript", "buildingScript"),
        field<&R::buildingLayout>("buildinglayout", "buildingLayout"),
        field<&R::explicitBonusLevel>("explicitselectbonuslevel", "explicitBonusLevel"),
        field<&R::preChapterDelay>("prechapterdelay", "preChapterDelay", 0.01f),
        field<&R::minPostChapterDelay>("minpostchapterdelay", "minPostChapterDelay", 0.01f),
        field<&R::introJournalPages>("introjournalpages", "introJournalPages").replaces(),
        field<&R::outroJournalPages>("outrojournalpages", "outroJournalPages").replaces(),
        field<&R::outroMusic>("outromusic", "outroMusic"),
        field<&R::introMusic>("intromusic", "introMusic"),
        custom<&writeWreaths>(),
        field<&R::unlocksHeroMode>("unlockheromode", "unlocksHeroMode").notInherited(),
        field<&R::description>("description", "description").notInherited(),
        custom<&writeAutoStats>(),
        known("baseclass"),
    };
    return table;
}

// lower_bound finds the first threshold at or above worldPoints, and the one before it is the
// largest threshold strictly below. With thresholds {0, 50, 100}, 75 gives the image at 50, 100
// also gives the image at 50, and 10 gives the image at 0. For 0 or less, the image at 0 is used
// if present, else an empty string.
std::string VelmarisChapterClass::wreathImageFor(int worldPoints) const {
    auto below = wreathThresholds.lower_bound(worldPoints);
    if (below != wreathThresholds.begin()) {
        return wreathImages.at(*std::prev(below));
    }
    const auto zero = wreathImages.find(0);
    return zero != wreathImages.end() ? zero->second : std::string();
}

// The fields marked lowerCase are lowered as they are read, so openKeypoint's chapter tables are
// keyed by lower-case chapter names.
const RecordTable<MapKeypointDesc>& MapKeypointDesc::fields() {
    using R = MapKeypointDesc;
    static const RecordTable<R> table{
        // Lower case; an element without it names no keypoint.
        known("name"),
        field<&R::timedChapter>("timedchapter", "timedChapter").lowerCase(),
        field<&R::untimedChapter>("untimedchapter", "untimedChapter").lowerCase(),
        field<&R::selectButton>("selectbutton", "selectButton"),
        field<&R::nearestPoint>("nearestpoint", "nearestPoint").lowerCase(),
        field<&R::preComponent>("precomponentname", "preComponent").lowerCase(),
        field<&R::postAttach>("postattach", "postAttach").lowerCase(),
        field<&R::glowAttaches>("confxattaches", "glowAttaches"),
        field<&R::fadeInAttaches>("fadeinattaches", "fadeInAttaches"),
        field<&R::selectAction>("selectaction", "selectAction").lowerCase(),
        field<&R::wreathAttachName>("wreathattachname", "wreathAttachName").lowerCase(),
    };
    return table;
}

// "spline" and "clearhideshow" are only accepted here; readItemAttributes acts on them. The
// entries without a default take the initial values set by initialise().
const RecordTable<VelmarisMapClass>& VelmarisMapClass::fields() {
    using R = VelmarisMapClass;
    static const RecordTable<R> table{
        field<&R::layoutFile>("layoutfile", "layoutFile"),
        field<&R::fadeTime>("fadetime", "fadeTime", 1.0f),
        field<&R::preBuildDelay>("prebuilddelay", "preBuildDelay", 1.0f),
        field<&R::postBuildDelay>("postbuilddelay", "postBuildDelay", 1.0f),
        field<&R::preMoveDelay>("premovedelay", "preMoveDelay", 1.0f),
        field<&R::postMoveDelay>("postmovedelay", "postMoveDelay", 1.0f),
        // Above 0, as the reader checks.
        field<&R::moveSpeed>("movespeed", "moveSpeed", 100.0f),
        field<&R::revealTime>("revealtime", "revealTime", 3.0f),
        group<&R::keypoints>("keypoints"),
        custom<&writeKeypoints>(),
        field<&R::music>("music", "music"),
        field<&R::figureAnimation>("midasanim", "figureAnimation"),
        field<&R::figureJumpAnimation>("midasjumpanim", "figureJumpAnimation"),
        field<&R::figureDoubleJumpAnimation>("midasdoublejumpanim", "figureDoubleJumpAnimation"),
        field<&R::buildingSound>("buildingsound", "buildingSound"),
        field<&R::walkingSound>("walkingsound", "walkingSound"),
        field<&R::allowBuildingSelect>("allowbuildingselect", "allowBuildingSelect"),
        // The spline file the figure walks; a base's path is replaced only by the map's own.
        known("spline"),
        custom<&writeMapPath>(),
        field<&R::buildingRevealedSound>("buildingrevealedsound", "buildingRevealedSound"),
        custom<&writeStatues>(),
        listed<&R::hiddenComponents>("hiddenComponents"),
        listed<&R::shownComponents>("shownComponents"),
        field<&R::midasBaseScale>("midasbasescale", "midasBaseScale", 1.3f),
        field<&R::revealFx>("revealfx", "revealFx", "bonusFx"),
        // Drops the base's hidden and shown components.
        known("clearhideshow"),
        known("baseclass"),
    };
    return table;
}

// This is a two-step look-up: the chapter table gives a keypoint name, and keypoints gives its
// description. The chapter keys were lowered when read, so a mixed-case chapter argument finds
// nothing. It returns null if either step misses; otherwise it returns a pointer into keypoints,
// which stays valid while that map is unchanged.
const MapKeypointDesc* VelmarisMapClass::findChapterKeypoint(const std::string& chapter, bool timed) const {
    const std::map<std::string, std::string>& table = timed ? timedChapterKeypoints : untimedChapterKeypoints;
    const auto name = table.find(chapter);
    if (name == table.end()) {
        return nullptr;
    }
    const auto keypoint = keypoints.find(name->second);
    return keypoint != keypoints.end() ? &keypoint->second : nullptr;
}
