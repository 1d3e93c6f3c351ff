// A fatal report that ends the process at once (an action without the throw bit: exit code -1) leaves the process's
// statics to their destructors, in the reverse order of their making: the data access's sets among them, whose sound
// managers hold handles of the sound object, made after the sets' holder. None may reach a handle the sound object has
// freed; the sanitizers of a debug build would report that, ending the process with their own code.
#include "SoundFixture.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/IBaseDataItem.h"
#include "engine/ErrorReport.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "tools/SoundMgr.h"

#include <gtest/gtest.h>

namespace {

// A data item that keeps a sound manager, as a data set's theme does.
class SoundsItem : public engine::Object, public IBaseDataItem {
public:
    engine::Ref<SoundMgr> sounds{new SoundMgr()};
};

using FatalExitTest = toolstest::SoundFixture;

// The set and its item are held by the data access alone, as a loaded set is once pushed: nothing here unwinds.
void exitWithSoundsInTheData(testsupport::TestEngine& engine) {
    engine.addFile("config/datasets.xml", "<velmarisdata/>");
    {
        const engine::Ref<DataSet> set(new DataSet("sounds", 0));
        const engine::Ref<SoundsItem> item(new SoundsItem());
        if (!item->sounds->addSound("blip", "sfx/blip.ogg", 2, 1.0f, 1.0f, 0)) {
            return;
        }
        set->addItem("soundsitem / blip", item.get());
        DataAccess::instance()->pushDataSet(set.get(), "");
    }
    engine::reportError("unspecified", 0, engine::kErrorLog, "a fatal report while the data still holds sound handles");
}

TEST_F(FatalExitTest, AFatalExitWithSoundHandlesInTheDataSetsTouchesNothingFreed) {
    // The child starts afresh, so that the sound object is made after the data access's statics, as in the game.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWithSoundsInTheData(m_engine), testing::ExitedWithCode(255), "");
}

} // namespace
