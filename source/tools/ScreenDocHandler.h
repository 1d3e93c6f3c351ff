// ScreenDocHandler: the reader of screen-layout files. It builds the components of a "screen"
// document into a ScreenLayout, filters elements by detail level, keeps the stack of open
// containers and registers what it builds by name.
#pragma once

#include "engine/Color.h"
#include "engine/Font.h"
#include "engine/Ref.h"
#include "engine/SubDocHandler.h"
#include "engine/Table.h"
#include "engine/Surface.h"

#include <deque>
#include <string>
#include <vector>

namespace engine {
class Component;
class Container;
class Font;
class Params;
class Surface;
} // namespace engine

class ParticleSystem;
class ScreenLayout;
class Theme;

class ScreenDocHandler : public engine::SubDocHandler {
public:
    // How deep layout includes may nest, as for the engine's own includes.
    static constexpr int kMaxIncludeDepth = 16;

    ScreenDocHandler(ScreenLayout* layout, int detailLevel, Theme* theme);
    ~ScreenDocHandler() override;

    // The file the layout reads; the first link of the include chain in errors.
    void setFileName(const std::string& fileName);

    void begin(const engine::Params& attributes) override;
    void startElement(const std::string& name, const engine::Params& attributes) override;
    void endElement(const std::string& name) override;
    void startDocument() override;
    void endDocument() override {}
    void characters(const std::string&) override {}

    engine::Color readColor(const engine::Params& attributes, const std::string& key, const engine::Color& def);
    // fromTheme tells whether the surface came from the theme.
    engine::Ref<engine::Surface> openImage(const std::string& name, bool noFatalError, bool& fromTheme);
    engine::Ref<engine::Font> findFont(const std::string& name);
    void readCommonAttributes(const engine::Params& attributes, engine::Component* component);
    void readEffectAttributes(const engine::Params& attributes, engine::Component* component);

    bool readImage(const engine::Params& attributes);
    bool readAnimation(const engine::Params& attributes);
    bool readRect(const engine::Params& attributes);
    // From the theme's pool, else loaded from the file of that name; fatal when neither works.
    engine::Ref<ParticleSystem> createParticleSystem(const std::string& name);
    bool readParticleSystem(const engine::Params& attributes);
    bool readText(const engine::Params& attributes);
    bool readTextSub(const engine::Params& attributes);
    bool readGroup(const engine::Params& attributes, bool composite);
    bool readClipGroup(const engine::Params& attributes);
    bool readSelector(const engine::Params& attributes);
    bool readDetailSelector(const engine::Params& attributes);
    bool readInclude(const engine::Params& attributes);
    bool readKeyAction(const engine::Params& attributes);
    bool readModifier(const engine::Params& attributes);
    bool readBltFx(const engine::Params& attributes);
    // Widgets (ScreenDocHandlerWidgets.cpp).
    bool readImageButton(const engine::Params& attributes);
    bool readCheckBox(const engine::Params& attributes);
    bool readTextButton(const engine::Params& attributes);
    bool readComboButton(const engine::Params& attributes);
    bool readEditBox(const engine::Params& attributes);
    bool readListBox(const engine::Params& attributes);
    bool readTable(const engine::Params& attributes);
    bool readColumn(const engine::Params& attributes);
    // The closing tag of a "table": its bounds, and the columns after it are ignored.
    void endTable();

    int getDetailLevel() const { return m_detailLevel; }
    const std::string& getDetailText() const { return m_detailText; }
    size_t getGroupDepth() const { return m_groupStack.size(); }

private:
    engine::Container* currentContainer() const;
    void addToCurrent(engine::Component* component);
    void pushGroup(engine::Container* group);
    std::string includeChain(const std::string& last) const;

    ScreenLayout* m_layout;
    std::vector<engine::Container*> m_groupStack;
    engine::Ref<Theme> m_theme;
    std::deque<bool> m_detailStack;
    int m_detailLevel;
    std::string m_detailText;
    // The table whose "column" elements are being read.
    engine::Ref<engine::Table> m_currentTable;
    // The root file, then every include being read inside it.
    std::vector<std::string> m_files;
};
