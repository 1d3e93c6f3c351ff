// ScreenDocHandler: the readers of the widget elements: image, check, text and combo buttons, the edit
// box, list boxes, tables and their columns. Each reads its attributes in the file's order and hands
// them to the widget's setters in the order the widget expects them.
#include "engine/Container.h"
#include "engine/ListBox.h"
#include "engine/Params.h"
#include "engine/Table.h"
#include "tools/CheckBox.h"
#include "tools/ComboButton.h"
#include "tools/EditBox.h"
#include "tools/ImageButton.h"
#include "tools/ScreenDocHandler.h"
#include "tools/ScreenLayout.h"
#include "tools/TextButton.h"
#include "tools/TextItem.h"

#include <cmath>

namespace {

// The default up colour of text and combo buttons, whose over and active colours fall back to it
// in turn, and the edit box colour that counts as unset.
const engine::Color kOpaqueWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Maps an xAlign value to the widget's code: "center" gives 1, "right" gives 2, and anything else
// gives 0, including "left", an empty string or a different spelling such as "Center".
int xAlignOf(const std::string& value) {
    return value == "center" ? 1 : value == "right" ? 2 : 0;
}

// Same scheme for yAlign: "middle" gives 1, "bottom" gives 2, and every other value, "top"
// included, gives 0.
int yAlignOf(const std::string& value) {
    return value == "middle" ? 1 : value == "bottom" ? 2 : 0;
}

// Only "center" changes the pivot. The default "upperLeft" and any other value leave the button's
// own pivot as it is, so this helper never sets a pivot other than 1.
void applyPivot(ButtonBase* button, const std::string& pivot) {
    if (pivot == "center") {
        button->setPivot(1);
    }
}

} // namespace

// Reads an image button. The up image is required, while over and active are opened only when
// named. The button is registered, given its effect attributes and added to the open container
// only after setImages accepts them; a false return leaves nothing registered or added.
bool ScreenDocHandler::readImageButton(const engine::Params& attributes) {
    const float x = attributes.getFloat("x", 0.0f);
    const float y = attributes.getFloat("y", 0.0f);
    const float opacity = attributes.getFloat("opacity", 1.0f);
    const float scaleX = attributes.getFloat("scaleX", 1.0f);
    const float scaleY = attributes.getFloat("scaleY", 1.0f);
    // Passed to every openImage call of this element, so one attribute decides for all its
    // pictures whether a missing one is fatal.
    const bool noFatalError = attributes.getBool("nofatalerror", false);
    const std::string upName = attributes.getString("upImg", "");
    const std::string overName = attributes.getString("overImg", "");
    const std::string activeName = attributes.getString("activeImg", "");
    const std::string name = attributes.getString("name", "_ImgButton_");
    const std::string action = attributes.getString("action", "defaultAction");
    const std::string overSound = attributes.getString("overSound", "");
    const std::string activeSound = attributes.getString("activeSound", "");
    bool fromTheme = false;
    // Opened even when upImg is absent, unlike the optional over and active images below.
    const engine::Ref<engine::Surface> up = openImage(upName, noFatalError, fromTheme);
    const engine::Vector2<float> upScale = attributes.getVector2f("upScale", engine::Vector2<float>(1.0f, 1.0f));
    const engine::Vector2<float> overScale = attributes.getVector2f("overScale", engine::Vector2<float>(1.0f, 1.0f));
    const float scaleTime = attributes.getFloat("scaleTime", 0.5f);
    const std::string pivot = attributes.getString("pivot", "upperLeft");
    engine::Ref<engine::Surface> over;
    engine::Ref<engine::Surface> active;
    if (!overName.empty()) {
        over = openImage(overName, noFatalError, fromTheme);
    }
    if (!activeName.empty()) {
        active = openImage(activeName, noFatalError, fromTheme);
    }
    // A missing up image rejects the element; this test comes only after the optional images have
    // been opened too.
    if (!up) {
        return false;
    }
    const engine::Ref<ImageButton> button(new ImageButton());
    // The pivot is applied before setImages, so it is already in place when the images are handed
    // over.
    applyPivot(button.get(), pivot);
    if (!button->setImages(up.get(), over.get(), active.get())) {
        return false;
    }
    button->setPosition(x, y);
    button->setOpacity(opacity);
    button->setScale(scaleX, scaleY);
    button->setOverScale(overScale.x, overScale.y);
    button->setUpScale(upScale.x, upScale.y);
    // setScale and setBaseScale both get scaleX/scaleY. upScale and overScale (default 1,1) are
    // set separately, with scaleTime defaulting to 0.5.
    button->setBaseScale(scaleX, scaleY);
    // Both sound volumes are fixed at 1 here; only the combo button reads them from attributes.
    button->setSoundNames(overSound, 1.0f, activeSound, 1.0f);
    button->setScaleTime(scaleTime);
    button->setName(name);
    // Connects the button's click to the layout and stores the action under the button;
    // registerButtonAction does not use the name passed. The default name "_ImgButton_" is shared
    // by every unnamed image button and check box, so in the component table the last one
    // registered replaces the others.
    m_layout->registerButtonAction(button.get(), name, action);
    m_layout->registerComponent(button.get(), name);
    readEffectAttributes(attributes, button.get());
    addToCurrent(button.get());
    return true;
}

// Reads a check box. Both the unchecked and checked images are required and the two over images
// are optional, and it follows the same register-then-add sequence as the image button.
bool ScreenDocHandler::readCheckBox(const engine::Params& attributes) {
    const float x = attributes.getFloat("x", 0.0f);
    const float y = attributes.getFloat("y", 0.0f);
    const float opacity = attributes.getFloat("opacity", 1.0f);
    const float scaleX = attributes.getFloat("scaleX", 1.0f);
    const float scaleY = attributes.getFloat("scaleY", 1.0f);
    const bool noFatalError = attributes.getBool("nofatalerror", false);
    const std::string uncheckedName = attributes.getString("uncheckedImg", "");
    const std::string uncheckedOverName = attributes.getString("uncheckedOverImg", "");
    const std::string checkedName = attributes.getString("checkedImg", "");
    const std::string checkedOverName = attributes.getString("checkedOverImg", "");
    const std::string overSound = attributes.getString("overSound", "");
    const std::string activeSound = attributes.getString("activeSound", "");
    const std::string name = attributes.getString("name", "_ImgButton_");
    const std::string action = attributes.getString("action", "defaultAction");
    const std::string pivot = attributes.getString("pivot", "upperLeft");
    bool fromTheme = false;
    const engine::Ref<engine::Surface> unchecked = openImage(uncheckedName, noFatalError, fromTheme);
    // Both required images are opened before either is tested.
    const engine::Ref<engine::Surface> checked = openImage(checkedName, noFatalError, fromTheme);
    const bool startOn = attributes.getBool("startOn", false);
    engine::Ref<engine::Surface> uncheckedOver;
    engine::Ref<engine::Surface> checkedOver;
    if (!uncheckedOverName.empty()) {
        uncheckedOver = openImage(uncheckedOverName, noFatalError, fromTheme);
    }
    if (!checkedOverName.empty()) {
        checkedOver = openImage(checkedOverName, noFatalError, fromTheme);
    }
    // If either required image is missing, the element is rejected with nothing built.
    if (!unchecked || !checked) {
        return false;
    }
    const engine::Ref<CheckBox> box(new CheckBox());
    applyPivot(box.get(), pivot);
    if (!box->setImages(unchecked.get(), uncheckedOver.get(), checked.get(), checkedOver.get())) {
        return false;
    }
    box->setPosition(x, y);
    box->setOpacity(opacity);
    box->setScale(scaleX, scaleY);
    box->setSoundNames(overSound, 1.0f, activeSound, 1.0f);
    box->setName(name);
    m_layout->registerButtonAction(box.get(), name, action);
    m_layout->registerComponent(box.get(), name);
    readEffectAttributes(attributes, box.get());
    addToCurrent(box.get());
    // The starting state is applied last, after the box is registered and placed in its container.
    box->setChecked(startOn);
    return true;
}

// Reads a text button whose three states each have a font and a colour, each falling back to the
// previous state's. For example, with only font="a" and upcolor set, all three states use font a
// and that colour.
bool ScreenDocHandler::readTextButton(const engine::Params& attributes) {
    const std::string text = attributes.getString("string", "");
    const std::string name = attributes.getString("name", "_Text_");
    const float x = attributes.getFloat("x", 0.0f);
    const float y = attributes.getFloat("y", 0.0f);
    const std::string xAlign = attributes.getString("xAlign", "");
    const std::string yAlign = attributes.getString("yAlign", "");
    const float scaleX = attributes.getFloat("scaleX", 1.0f);
    const float scaleY = attributes.getFloat("scaleY", 1.0f);
    const std::string font = attributes.getString("font", "");
    const std::string overFont = attributes.getString("overFont", font);
    const std::string activeFont = attributes.getString("activeFont", overFont);
    const std::string action = attributes.getString("action", "defaultAction");
    const std::string overSound = attributes.getString("overSound", "");
    const std::string activeSound = attributes.getString("activeSound", "");
    const engine::Color upColor = readColor(attributes, "upcolor", kOpaqueWhite);
    const engine::Color overColor = readColor(attributes, "overcolor", upColor);
    const engine::Color activeColor = readColor(attributes, "activecolor", overColor);
    // No font means no button. overFont is tested as well because the overFont attribute, when
    // given, replaces the fallback to font.
    if (font.empty() || overFont.empty()) {
        return false;
    }
    const engine::Ref<TextButton> button(new TextButton());
    button->setScale(scaleX, scaleY);
    const engine::Ref<engine::Font> up = findFont(font);
    const engine::Ref<engine::Font> over = findFont(overFont);
    const engine::Ref<engine::Font> active = findFont(activeFont);
    // activeFont is not tested above; whatever findFont returns for it goes to setFonts, and a
    // false result from setFonts rejects the element.
    if (!button->setFonts(up.get(), over.get(), active.get())) {
        return false;
    }
    button->setString(text);
    button->setXAlign(xAlignOf(xAlign));
    button->setYAlign(yAlignOf(yAlign));
    button->setPosition(x, y);
    button->setSoundNames(overSound, 1.0f, activeSound, 1.0f);
    button->setName(name);
    button->setColors(upColor, overColor, activeColor);
    m_layout->registerButtonAction(button.get(), name, action);
    m_layout->registerComponent(button.get(), name);
    readEffectAttributes(attributes, button.get());
    addToCurrent(button.get());
    return true;
}

// Reads a combo button, which joins a text button's string, fonts and colours with an image
// button's optional pictures. It adds a hit rectangle and per-sound volumes, and returns true in
// every path.
bool ScreenDocHandler::readComboButton(const engine::Params& attributes) {
    const std::string action = attributes.getString("action", "defaultAction");
    const std::string text = attributes.getString("string", "");
    // The default name is built from the text: string="Play" gives "combobutton:Play", which
    // registerComponent stores as "combobutton:play".
    const std::string name = attributes.getString("name", "combobutton:" + text);
    const std::string xAlign = attributes.getString("xAlign", "");
    const std::string yAlign = attributes.getString("yAlign", "");
    const std::string font = attributes.getString("font", "");
    const std::string overFont = attributes.getString("overFont", font);
    const std::string activeFont = attributes.getString("activeFont", overFont);
    const engine::Color upColor = readColor(attributes, "upcolor", kOpaqueWhite);
    const engine::Color overColor = readColor(attributes, "overcolor", upColor);
    const engine::Color activeColor = readColor(attributes, "activecolor", overColor);
    const engine::Ref<ComboButton> button(new ComboButton());
    button->clearContents();
    const engine::Ref<engine::Font> up = findFont(font);
    const engine::Ref<engine::Font> over = findFont(overFont);
    const engine::Ref<engine::Font> active = findFont(activeFont);
    button->setFonts(up.get(), over.get(), active.get());
    button->setString(text);
    button->setXAlign(xAlignOf(xAlign));
    button->setYAlign(yAlignOf(yAlign));
    button->setColors(upColor, overColor, activeColor);
    button->setTextOffset(attributes.getVector2f("textOffset", engine::Vector2<float>(0.0f, 0.0f)));
    const std::string upName = attributes.getString("upImg", "");
    const std::string overName = attributes.getString("overImg", "");
    const std::string activeName = attributes.getString("activeImg", "");
    const std::string pivot = attributes.getString("pivot", "upperLeft");
    const bool noFatalError = attributes.getBool("nofatalerror", false);
    bool fromTheme = false;
    engine::Ref<engine::Surface> upImage;
    engine::Ref<engine::Surface> overImage;
    engine::Ref<engine::Surface> activeImage;
    // Each image is opened only when named, so a combo button may have no pictures at all and be
    // text alone.
    if (!upName.empty()) {
        upImage = openImage(upName, noFatalError, fromTheme);
    }
    if (!overName.empty()) {
        overImage = openImage(overName, noFatalError, fromTheme);
    }
    if (!activeName.empty()) {
        activeImage = openImage(activeName, noFatalError, fromTheme);
    }
    applyPivot(button.get(), pivot);
    button->setImages(upImage.get(), overImage.get(), activeImage.get());
    button->setImageOffset(attributes.getVector2f("imageOffset", engine::Vector2<float>(0.0f, 0.0f)));
    const float x = attributes.getFloat("x", 0.0f);
    const float y = attributes.getFloat("y", 0.0f);
    const float opacity = attributes.getFloat("opacity", 1.0f);
    // Takes one uniform scale, where the other buttons take scaleX and scaleY.
    const float scale = attributes.getFloat("scale", 1.0f);
    const std::string overSound = attributes.getString("overSound", "");
    const std::string activeSound = attributes.getString("activeSound", "");
    const float overVolume = attributes.getFloat("oversoundvolume", 1.0f);
    const float activeVolume = attributes.getFloat("activesoundvolume", 1.0f);
    button->setPosition(x, y);
    button->setSoundNames(overSound, overVolume, activeSound, activeVolume);
    button->setName(name);
    button->setOpacity(opacity);
    button->setScale(scale);
    const engine::Rect<int> hit = attributes.getRect("hitrect", engine::Rect<int>(0, 0, 0, 0));
    // A hit rectangle replaces the bounds only when its area is positive. The product is taken in
    // 64 bits so large sides cannot overflow int, and the default 0,0,0,0 gives 0 and keeps the
    // bounds the button set itself.
    if (static_cast<int64_t>(hit.right - hit.left) * (hit.bottom - hit.top) > 0) {
        // The rectangle is local to the button's position and rounded. For example, hitrect
        // 2,3,50,20 at x=100.4, y=10 gives 102,13,150,30.
        button->setLocalBounds(
            std::round(static_cast<float>(hit.left) + x), std::round(static_cast<float>(hit.top) + y),
            std::round(static_cast<float>(hit.right) + x), std::round(static_cast<float>(hit.bottom) + y));
    }
    m_layout->registerButtonAction(button.get(), name, action);
    m_layout->registerComponent(button.get(), name);
    readEffectAttributes(attributes, button.get());
    addToCurrent(button.get());
    return true;
}

// Reads an edit box. Unlike the buttons, it gets its effect attributes and is added to the open
// container before any of its own attributes are read, and it always returns true.
bool ScreenDocHandler::readEditBox(const engine::Params& attributes) {
    const engine::Ref<EditBox> box(new EditBox());
    readEffectAttributes(attributes, box.get());
    addToCurrent(box.get());
    const std::string name = attributes.getString("name", "_EditBox_");
    const std::string font = attributes.getString("font", "");
    const std::string background = attributes.getString("bgImg", "");
    const std::string caret = attributes.getString("cursorImg", "");
    const bool noFatalError = attributes.getBool("nofatalerror", false);
    bool fromTheme = false;
    // Background and caret images are opened whatever their names, with nofatalerror deciding, as
    // elsewhere, how a failure is treated.
    const engine::Ref<engine::Surface> backgroundImage = openImage(background, noFatalError, fromTheme);
    const engine::Ref<engine::Surface> caretImage = openImage(caret, noFatalError, fromTheme);
    const engine::Ref<engine::Font> boxFont = findFont(font);
    box->setup(backgroundImage.get(), caretImage.get(), boxFont.get());
    const engine::Color color = readColor(attributes, "color", kOpaqueWhite);
    // The colour is applied only when its red, green or blue differs from 1; alpha is ignored, so
    // white with alpha 0.5 leaves the text item's own colour. A box without a text item ignores
    // both colour and text offset.
    if (!(color.r == 1.0f && color.g == 1.0f && color.b == 1.0f) && box->getTextItem()) {
        box->getTextItem()->setColor(color);
        box->getTextItem()->setColorMode(3);
    }
    // The action is stored on the box itself; edit boxes are not passed to registerButtonAction.
    box->action = attributes.getString("action", "");
    box->setPosition(attributes.getFloat("x", 0.0f), attributes.getFloat("y", 0.0f));
    box->setOpacity(attributes.getFloat("opacity", 1.0f));
    box->setCaretOffset(attributes.getVector2f("cursorOffset", engine::Vector2<float>(0.0f, 0.0f)));
    // Runs after the caret offset is set and before the blink period.
    box->updateCaret();
    box->setBlinkPeriod(attributes.getFloat("cursorBlinkTime", 1.0f));
    if (box->getTextItem()) {
        box->getTextItem()->setPosition(attributes.getVector2f("textOffset", engine::Vector2<float>(0.0f, 0.0f)));
    }
    // setMaxLength gets strLen, or 12 when it is absent.
    box->setMaxLength(attributes.getInt("strLen", 12));
    m_layout->registerComponent(box.get(), name);
    // The initial string is set last, after registration and the length limit.
    box->setString(attributes.getString("initialString", ""));
    return true;
}

// Reads a list box. Every colour attribute defaults to the value the new ListBox already holds, so
// an absent attribute keeps that value.
bool ScreenDocHandler::readListBox(const engine::Params& attributes) {
    const engine::Ref<engine::ListBox> box(new engine::ListBox());
    const std::string name = attributes.getString("name", "_ListBox_");
    const float x = attributes.getFloat("x", 0.0f);
    const float y = attributes.getFloat("y", 0.0f);
    const float opacity = attributes.getFloat("opacity", 1.0f);
    const float scaleX = attributes.getFloat("scaleX", 1.0f);
    const float scaleY = attributes.getFloat("scaleY", 1.0f);
    const float width = attributes.getFloat("width", 0.0f);
    const float height = attributes.getFloat("height", 0.0f);
    const int indent = attributes.getInt("indent", 0);
    const std::string overSound = attributes.getString("overSound", "");
    const std::string activeSound = attributes.getString("activeSound", "");
    // xAlign defaults to "left", which xAlignOf maps to 0.
    box->alignment = xAlignOf(attributes.getString("xAlign", "left"));
    const engine::Color background = readColor(attributes, "backgroundcolor", box->backgroundColor);
    const engine::Color text = readColor(attributes, "textcolor", box->textColor);
    const engine::Color highlight = readColor(attributes, "highlightcolor", box->highlightColor);
    const engine::Color selection = readColor(attributes, "selectioncolor", box->selectionColor);
    // Selection colours chain: selectionbackgroundcolor falls back to selectioncolor, which falls
    // back to the box's own value. selectiontextcolor falls back to textcolor, and
    // selectionhighlightcolor falls back to highlightcolor.
    const engine::Color selectionBackground = readColor(attributes, "selectionbackgroundcolor", selection);
    const engine::Color selectionText = readColor(attributes, "selectiontextcolor", text);
    const engine::Color selectionHighlight = readColor(attributes, "selectionhighlightcolor", highlight);
    const engine::Ref<engine::Font> font = findFont(attributes.getString("font", ""));
    box->setPosition(x, y);
    box->setScale(scaleX, scaleY);
    box->setOpacity(opacity);
    box->setName(name);
    box->width = width;
    box->height = height;
    box->setFont(font.get());
    box->backgroundColor = background;
    box->textColor = text;
    box->highlightColor = highlight;
    // The selection colour field receives the selection background, so selectioncolor matters only
    // as that fallback.
    box->selectionColor = selectionBackground;
    box->selectionTextColor = selectionText;
    box->selectionHighlightColor = selectionHighlight;
    box->indent = indent;
    box->setSoundNames(overSound, activeSound);
    // Bounds are recomputed after size, scale, font and indent are set.
    box->updateBounds();
    readEffectAttributes(attributes, box.get());
    addToCurrent(box.get());
    m_layout->registerComponent(box.get(), name);
    return true;
}

// Reads a table and makes it the current table, so the column elements that follow attach to it
// until endTable clears it. Another table element replaces it.
bool ScreenDocHandler::readTable(const engine::Params& attributes) {
    const engine::Ref<engine::Table> table(new engine::Table());
    m_currentTable = table;
    const std::string name = attributes.getString("name", "_Table_");
    const float x = attributes.getFloat("x", 0.0f);
    const float y = attributes.getFloat("y", 0.0f);
    const int rows = attributes.getInt("rows", 10);
    const engine::Color background = readColor(attributes, "backgroundcolor", table->backgroundColor);
    const engine::Color text = readColor(attributes, "textcolor", table->textColor);
    // The selection background defaults to the table's background as read, so a backgroundcolor
    // attribute carries over. selectionTextColor is read with Params::getColor rather than
    // readColor, defaulting to the text colour.
    const engine::Color selectionBackground = readColor(attributes, "selectionbackgroundcolor", background);
    const engine::Color selectionText = attributes.getColor("selectionTextColor", text);
    const engine::Ref<engine::Font> font = findFont(attributes.getString("font", ""));
    table->setName(name);
    table->setPosition(x, y);
    table->setFont(font.get());
    table->setRows(rows);
    table->backgroundColor = background;
    table->textColor = text;
    table->selectionBackgroundColor = selectionBackground;
    table->selectionTextColor = selectionText;
    readEffectAttributes(attributes, table.get());
    addToCurrent(table.get());
    m_layout->registerComponent(table.get(), name);
    return true;
}

// Adds one column to the current table. Returns false when no table is open, as for a column after
// the table's closing tag.
bool ScreenDocHandler::readColumn(const engine::Params& attributes) {
    if (!m_currentTable) {
        return false;
    }
    const std::string name = attributes.getString("name", "");
    const int width = attributes.getInt("width", 0);
    const std::string xAlign = attributes.getString("xAlign", "");
    // addColumn gives the new column's index. Title and alignment are written only when that index
    // lies inside columns, while setColumnWidth is given the index as is.
    const int index = m_currentTable->addColumn();
    const bool within = index >= 0 && index < static_cast<int>(m_currentTable->columns.size());
    if (within) {
        m_currentTable->columns[static_cast<size_t>(index)].title = name;
    }
    m_currentTable->setColumnWidth(index, width);
    if (within) {
        m_currentTable->columns[static_cast<size_t>(index)].alignment = xAlignOf(xAlign);
    }
    return true;
}

// Recomputes the table's bounds now that all its columns exist, then clears the table so a later
// column element returns false.
void ScreenDocHandler::endTable() {
    if (m_currentTable) {
        m_currentTable->updateBounds();
    }
    m_currentTable = nullptr;
}
