// The commenting character's quote bubble: its parts, composing it around a quote's text, showing and hiding it.
#include "data/DataAccess.h"
#include "data/classes/ApplicationClasses.h"
#include "engine/Color.h"
#include "engine/DrawContext.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/Image.h"
#include "engine/Surface.h"
#include "game/hud/MidasDude.h"
#include "game/hud/PixelCombinerQuoteBubbleEffect.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/SurfaceCombiner.h"
#include "tools/TextItem.h"
#include "tools/Theme.h"

#include <algorithm>
#include <cmath>

namespace {

// Surface anchors: the origin at the upper left and at the upper right corner.
constexpr int kAnchorUpperLeft = 0;
// Used for the composed bubble, so it extends leftwards from the bubble image's position.
constexpr int kAnchorUpperRight = 4;
constexpr int kPixelAlphaBlend = 2;

} // namespace

// Null without a theme or that surface; a part found here is re-anchored at its upper left for
// drawing.
engine::Surface* MidasDude::bubblePart(const std::string& name, bool filler) {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    Theme* const theme = app ? app->getTheme() : nullptr;
    if (!theme) {
        return nullptr;
    }
    engine::Surface* const part = theme->getSurface(name, false);
    if (!part) {
        return nullptr;
    }
    // A filler without width would tile a text for ever, a part without height divide the stretch by zero.
    if (part->getHeight() <= 0 || (filler && part->getWidth() <= 0)) {
        raiseDataError("MIDAS DUDE CLASS \"%s\": QUOTE BUBBLE IMAGE \"%s\" IS %d x %d PIXELS",
                       getDataClass()->name.c_str(), name.c_str(), part->getWidth(), part->getHeight());
    }
    part->setAnchor(kAnchorUpperLeft);
    return part;
}

// The parts are looked up once; composeQuoteBubble makes nothing when left, right or filler is
// missing, which showQuote treats as fatal. The effect is optional and not checked for size.
void MidasDude::setupQuoteBubble() {
    const MidasDudeClass& dude = *getDataClass();
    m_bubbleLeft = bubblePart(dude.bubbleLeftImage, false);
    m_bubbleRight = bubblePart(dude.bubbleRightImage, false);
    m_bubbleFiller = bubblePart(dude.bubbleFillerImage, true);
    m_bubbleEffect = nullptr;
    if (!dude.bubbleEffectImage.empty()) {
        IVelmarisApp* const app = IVelmarisApp::getInstance();
        if (Theme* const theme = app ? app->getTheme() : nullptr) {
            m_bubbleEffect = theme->getSurface(dude.bubbleEffectImage, false);
            if (m_bubbleEffect) {
                m_bubbleEffect->setAnchor(kAnchorUpperLeft);
            }
        }
    }
    // Made even without a screen or attach group, in which case it is in no scene.
    m_bubbleImage = engine::Ref<engine::Image>(new engine::Image());
    if (m_screen) {
        if (engine::Container* const attach = m_screen->getGroup(dude.bubbleAttach, true)) {
            attach->addChild(m_bubbleImage.get());
        }
    }
    // The bubble starts hidden.
    hideQuote();
}

MidasDude::QuoteBubble MidasDude::composeQuoteBubble(TextItem* textItem) {
    QuoteBubble bubble;
    if (!textItem || !m_bubbleLeft || !m_bubbleRight || !m_bubbleFiller || !engine::gEngine) {
        return bubble;
    }
    textItem->updateBounds();
    const engine::Rect<float>& bounds = textItem->getBounds();
    const float tw = bounds.right - bounds.left;
    const float th = bounds.bottom - bounds.top;
    // A text without width makes no surface.
    if (!(tw > 0.0f)) {
        return bubble;
    }
    const float lw = static_cast<float>(m_bubbleLeft->getWidth());
    const float rw = static_cast<float>(m_bubbleRight->getWidth());
    const float fw = static_cast<float>(m_bubbleFiller->getWidth());
    const float ph = static_cast<float>(
        std::max({m_bubbleLeft->getHeight(), m_bubbleRight->getHeight(), m_bubbleFiller->getHeight()}));
    const float h = std::max(ph, th);
    // Text 130 wide with fillers 40 wide: n = 4, fillw = 160; with caps of 20 each, w = 200. Parts
    // 30 high under text 45 high give h = 45.
    const int n = static_cast<int>(std::ceil(tw / fw));
    const float fillw = static_cast<float>(n) * fw;
    const float w = fillw + lw + rw;

    const engine::Ref<engine::Surface> surface(
        engine::gEngine->createSurface(static_cast<int>(w), static_cast<int>(h)));
    if (!surface) {
        return bubble;
    }
    surface->setPixelKind(kPixelAlphaBlend, 0);
    surface->fill(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    const engine::Ref<engine::DrawContext> ctx(engine::gEngine->createDrawContext(surface.get()));
    if (ctx) {
        // Every part is stretched by h / ph, never shrunk: 45 / 30 = 1.5 above.
        ctx->getState().scale = engine::Vector2<float>(1.0f, std::max(h / ph, 1.0f));
        ctx->drawImage(m_bubbleLeft.get(), 0.0f, 0.0f);
        for (int i = 0; i < n; ++i) {
            ctx->drawImage(m_bubbleFiller.get(), lw + static_cast<float>(i) * fw, 0.0f);
        }
        // The right cap follows the last filler directly, as w - rw equals lw + fillw.
        ctx->drawImage(m_bubbleRight.get(), w - rw, 0.0f);
        // The effect is scaled to the whole bubble, merged with the bubble's pixels by the
        // combiner rule, and drawn over it.
        if (m_bubbleEffect && m_bubbleEffect->getWidth() > 0 && m_bubbleEffect->getHeight() > 0) {
            const engine::Ref<engine::Surface> shade(
                m_bubbleEffect->scaledCopy(w / static_cast<float>(m_bubbleEffect->getWidth()),
                                           h / static_cast<float>(m_bubbleEffect->getHeight())));
            shade->setAnchor(kAnchorUpperLeft);
            const engine::Ref<SurfaceCombiner::IPixelCombiner> rule(new PixelCombinerQuoteBubbleEffect());
            const engine::Ref<SurfaceCombiner> combiner(new SurfaceCombiner(surface.get(), rule.get()));
            combiner->combineInto(shade.get());
            // The shade is already the bubble's size: the parts' stretch must not reach it again.
            ctx->getState().scale = engine::Vector2<float>(1.0f, 1.0f);
            ctx->drawImage(shade.get(), 0.0f, 0.0f);
        }
    }
    bubble.surface = surface;
    // Measured from the bubble's right edge, where it is anchored: the right cap plus half the
    // filler width the text leaves. Above, -(20 + (160 - 130) / 2) = -35; vertically the middle
    // plus the class's textYOffset.
    bubble.textOffset = engine::Vector2<float>(-(rw + (fillw - tw) * 0.5f), h * 0.5f + getDataClass()->textYOffset);
    return bubble;
}

void MidasDude::showQuote(MidasDudeQuote* quote, float seconds) {
    if (!quote || !m_quotesAllowed || !m_screen) {
        return;
    }
    const MidasDudeClass& dude = *getDataClass();
    // The timer is set even if showing then fails.
    m_quoteTimer = seconds;
    m_screen->showComponent(dude.quoteGroupName);
    if (m_quoteTextItem) {
        // The previous text item is cleared, so a quote in another attach leaves no old text
        // behind.
        m_quoteTextItem->setString(std::string());
    }
    // The quote's own attach first, else the class's default text item.
    TextItem* textItem = m_screen->getTextItem(quote->textAttach, true);
    if (!textItem) {
        textItem = m_screen->getTextItem(dude.quoteTextAttach, true);
    }
    QuoteBubble bubble;
    if (textItem) {
        GameStringClass* const text = DataAccess::instance()->getGameString(quote->text);
        // A missing game string shows empty text, which composes no surface and reaches the fatal
        // error.
        textItem->setString(text ? text->text : std::string());
        m_quoteTextItem = textItem;
        bubble = composeQuoteBubble(textItem);
    }
    if (!bubble.surface || !textItem) {
        fatalErrorf("COULD NOT SHOW QUOTE! Surface:%p Text Item:%p  Text Item Font:%p",
                    static_cast<void*>(bubble.surface.get()), static_cast<void*>(textItem),
                    static_cast<void*>(textItem ? textItem->getFont() : nullptr));
    }
    bubble.surface->setAnchor(kAnchorUpperRight);
    m_bubbleImage->setSurface(bubble.surface.get());
    textItem->setXAlign(2);
    textItem->setPosition(m_bubbleImage->getPosition() + bubble.textOffset);
    if (!quote->sound.empty()) {
        if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
            // Volume and pitch are drawn again from the quote's ranges on each showing.
            const float volume = quote->volumeRange.getRandom();
            const float pitch = quote->pitchRange.getRandom();
            app->playSound(quote->sound, volume, pitch);
        }
    }
    m_quoteShowing = true;
}

void MidasDude::hideQuote() {
    // Without a screen only the flag is cleared.
    if (!m_screen) {
        m_quoteShowing = false;
        return;
    }
    const MidasDudeClass& dude = *getDataClass();
    m_screen->hideComponent(dude.quoteGroupName);
    if (m_quoteTextItem) {
        m_quoteTextItem->setString(std::string());
    }
    // Both the last used text item and the default one are emptied, as a quote may have used
    // either.
    if (TextItem* const defaultText = m_screen->getTextItem(dude.quoteTextAttach, true)) {
        defaultText->setString(std::string());
    }
    m_quoteShowing = false;
}
