// The records of the building, chapter, journal and map data classes.
#pragma once

#include "data/DataClassRecord.h"
#include "data/DataSet.h"
#include "data/classes/BuildingClasses.h"
#include "engine/Path.h"
#include "engine/Ref.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// "chapter": a row of levels framed by an intro and an outro, with its building and its keypoint
// on the world map.
class VelmarisChapterClass : public DataClassRecord {
public:
    VelmarisChapterClass() { fields().initialise(*this); }
    static const RecordTable<VelmarisChapterClass>& fields();

    // The set of the levels and bonus levels written inside the chapter, made by the first of them.
    engine::Ref<DataSet> privateDataSet;
    std::string chapterDataSet;
    std::string chapterPreDataSet;
    // Lower case, in play order; "__bonus" plays the game's current bonus level.
    std::vector<std::string> levelProgression;
    std::string mapKeypoint;
    std::string introLayout;
    std::string outroLayout;
    std::string introBackgroundLayout;
    std::string buildingScript;
    std::string buildingLayout;
    std::string explicitBonusLevel;
    float preChapterDelay;
    // Read with the class; the chapter itself does not wait on it.
    float minPostChapterDelay;
    std::vector<std::string> introJournalPages;
    std::vector<std::string> outroJournalPages;
    std::string outroMusic;
    std::string introMusic;
    // World-point threshold -> wreath image.
    std::map<int, std::string> wreathImages;
    std::set<int> wreathThresholds;
    bool unlocksHeroMode;
    std::string description;
    // Statistic name -> value added when the chapter begins.
    std::map<std::string, float> autoStats;

    // The image of the greatest threshold below worldPoints, else the one under 0; empty when none.
    std::string wreathImageFor(int worldPoints) const;
    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// "journalclass": the layout, timing and scrolling constants of the journal screen.
class VelmarisJournalClass : public DataClassRecord {
public:
    VelmarisJournalClass() { fields().initialise(*this); }
    static const RecordTable<VelmarisJournalClass>& fields();
    std::string layoutFile;
    // Per second, times the distance left to the scroll target.
    float scrollSpeedMult;
    float fadeTime;
    float openCloseTime;
    std::string backingImage;
    float margin;
    float clientAreaScrollOverlap;
    float backingYOffs;
    // As read; getScrollMinSpeed is what the journal uses.
    float scrollMinSpeed;
    float minOpenDistance;
    bool autoPageUp;
    bool autoClose;
    bool autoPageDown;

    // The lower bound of the scroll speed: a negative value counts as its size.
    float getScrollMinSpeed() const;
    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};
// One build site of the world map.
struct MapKeypointDesc {
    MapKeypointDesc() { fields().initialise(*this); }
    static const RecordTable<MapKeypointDesc>& fields();
    std::string timedChapter;
    std::string untimedChapter;
    std::string selectButton;
    // The layout component whose position, projected onto the path, places the keypoint.
    std::string nearestPoint;
    // Rubble shown before the building; it fades out during the reveal.
    std::string preComponent;
    // Receives the chapter's composite building image.
    std::string postAttach;
    std::set<std::string> glowAttaches;
    std::set<std::string> fadeInAttaches;
    std::string selectAction;
    std::string wreathAttachName;
};

// "mapclass": the world map, its keypoints, the path the figure walks and the bonus statues.
class VelmarisMapClass : public DataClassRecord {
public:
    VelmarisMapClass() { fields().initialise(*this); }
    static const RecordTable<VelmarisMapClass>& fields();
    std::string layoutFile;
    float fadeTime;
    float preBuildDelay;
    float postBuildDelay;
    float preMoveDelay;
    float postMoveDelay;
    // Path length per second; above 0.
    float moveSpeed;
    // Seconds; above 0, the reveal's opacities are divided by it.
    float revealTime;
    // Lower-case keypoint name -> keypoint.
    std::map<std::string, MapKeypointDesc> keypoints;
    // Lower-case chapter name -> keypoint name, for untimed and for timed game modes.
    std::map<std::string, std::string> untimedChapterKeypoints;
    std::map<std::string, std::string> timedChapterKeypoints;
    std::string music;
    std::string figureAnimation;
    std::string figureJumpAnimation;
    std::string figureDoubleJumpAnimation;
    std::string buildingSound;
    std::string walkingSound;
    bool allowBuildingSelect;
    engine::Ref<engine::Path> path;
    std::string buildingRevealedSound;
    // Attach -> its position among the ranks of its statue, from 0.
    std::map<std::string, int> statueIndex;
    // Lower-case bonus level name -> the attach it shows.
    std::map<std::string, std::string> bonusLevelAttaches;
    // Attach -> the other ranks of its statue.
    std::map<std::string, std::set<std::string>> statueSiblings;
    std::set<std::string> hiddenComponents;
    std::set<std::string> shownComponents;
    float midasBaseScale;
    std::string revealFx;

    // The keypoint standing for a chapter in a timed or untimed game mode; null when none.
    const MapKeypointDesc* findChapterKeypoint(const std::string& chapter, bool timed) const;
    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};
