// The journal's scroll bound, the chapter's wreath, the map's chapter look-up and the field listings
// of the progression records.
#include "data/classes/ProgressionClasses.h"

#include <cmath>
#include <iterator>

float VelmarisJournalClass::getScrollMinSpeed() const {
    return std::fabs(scrollMinSpeed);
}

void VelmarisJournalClass::writeFields(FieldWriter& out) const {
    out.field("layoutFile", layoutFile);
    out.field("scrollSpeedMult", scrollSpeedMult);
    out.field("fadeTime", fadeTime);
    out.field("openCloseTime", openCloseTime);
    out.field("backingImage", backingImage);
    out.field("margin", margin);
    out.field("scrollMinSpeed", scrollMinSpeed);
    out.field("minOpenDistance", minOpenDistance);
    out.field("autoPageUp", autoPageUp);
    out.field("autoClose", autoClose);
    out.field("autoPageDown", autoPageDown);
}

std::string VelmarisChapterClass::wreathImageFor(int worldPoints) const {
    auto below = wreathThresholds.lower_bound(worldPoints);
    if (below != wreathThresholds.begin()) {
        return wreathImages.at(*std::prev(below));
    }
    const auto zero = wreathImages.find(0);
    return zero != wreathImages.end() ? zero->second : std::string();
}

void VelmarisChapterClass::writeFields(FieldWriter& out) const {
    out.field("privateDataSet", privateDataSet ? privateDataSet->getName() : std::string("(none)"));
    out.field("chapterDataSet", chapterDataSet);
    out.field("chapterPreDataSet", chapterPreDataSet);
    out.field("levelProgression", levelProgression);
    out.field("mapKeypoint", mapKeypoint);
    out.field("introLayout", introLayout);
    out.field("outroLayout", outroLayout);
    out.field("introBackgroundLayout", introBackgroundLayout);
    out.field("buildingScript", buildingScript);
    out.field("buildingLayout", buildingLayout);
    out.field("explicitBonusLevel", explicitBonusLevel);
    out.field("preChapterDelay", preChapterDelay);
    out.field("introJournalPages", introJournalPages);
    out.field("outroJournalPages", outroJournalPages);
    out.field("outroMusic", outroMusic);
    out.field("introMusic", introMusic);
    out.beginGroup("wreathImages");
    for (const auto& [points, image] : wreathImages) {
        out.field(std::to_string(points).c_str(), image);
    }
    out.endGroup();
    out.field("unlocksHeroMode", unlocksHeroMode);
    out.field("description", description);
    out.beginGroup("autoStats");
    for (const auto& [stat, value] : autoStats) {
        out.field(FieldWriter::quote(stat).c_str(), value);
    }
    out.endGroup();
}

const MapKeypointDesc* VelmarisMapClass::findChapterKeypoint(const std::string& chapter, bool timed) const {
    const std::map<std::string, std::string>& table = timed ? timedChapterKeypoints : untimedChapterKeypoints;
    const auto name = table.find(chapter);
    if (name == table.end()) {
        return nullptr;
    }
    const auto keypoint = keypoints.find(name->second);
    return keypoint != keypoints.end() ? &keypoint->second : nullptr;
}

void VelmarisMapClass::writeFields(FieldWriter& out) const {
    out.field("layoutFile", layoutFile);
    out.field("fadeTime", fadeTime);
    out.field("preBuildDelay", preBuildDelay);
    out.field("postBuildDelay", postBuildDelay);
    out.field("preMoveDelay", preMoveDelay);
    out.field("postMoveDelay", postMoveDelay);
    out.field("moveSpeed", moveSpeed);
    out.field("revealTime", revealTime);
    out.beginGroup("keypoints");
    for (const auto& [name, keypoint] : keypoints) {
        out.beginGroup(FieldWriter::quote(name));
        out.field("timedChapter", keypoint.timedChapter);
        out.field("untimedChapter", keypoint.untimedChapter);
        out.field("selectButton", keypoint.selectButton);
        out.field("nearestPoint", keypoint.nearestPoint);
        out.field("preComponent", keypoint.preComponent);
        out.field("postAttach", keypoint.postAttach);
        out.field("glowAttaches", keypoint.glowAttaches);
        out.field("fadeInAttaches", keypoint.fadeInAttaches);
        out.field("selectAction", keypoint.selectAction);
        out.field("wreathAttachName", keypoint.wreathAttachName);
        out.endGroup();
    }
    out.endGroup();
    for (const auto& [group, table] : {std::pair{"untimedChapterKeypoints", &untimedChapterKeypoints},
                                       std::pair{"timedChapterKeypoints", &timedChapterKeypoints}}) {
        out.beginGroup(group);
        for (const auto& [chapter, keypoint] : *table) {
            out.field(FieldWriter::quote(chapter).c_str(), keypoint);
        }
        out.endGroup();
    }
    out.field("music", music);
    out.field("figureAnimation", figureAnimation);
    out.field("figureJumpAnimation", figureJumpAnimation);
    out.field("figureDoubleJumpAnimation", figureDoubleJumpAnimation);
    out.field("buildingSound", buildingSound);
    out.field("walkingSound", walkingSound);
    out.field("allowBuildingSelect", allowBuildingSelect);
    out.field("path", path.get());
    out.field("buildingRevealedSound", buildingRevealedSound);
    out.beginGroup("statueIndex");
    for (const auto& [attach, index] : statueIndex) {
        out.field(FieldWriter::quote(attach).c_str(), index);
    }
    out.endGroup();
    out.beginGroup("bonusLevelAttaches");
    for (const auto& [level, attach] : bonusLevelAttaches) {
        out.field(FieldWriter::quote(level).c_str(), attach);
    }
    out.endGroup();
    out.beginGroup("statueSiblings");
    for (const auto& [attach, siblings] : statueSiblings) {
        out.field(FieldWriter::quote(attach).c_str(), siblings);
    }
    out.endGroup();
    out.field("hiddenComponents", hiddenComponents);
    out.field("shownComponents", shownComponents);
    out.field("midasBaseScale", midasBaseScale);
    out.field("revealFx", revealFx);
}
