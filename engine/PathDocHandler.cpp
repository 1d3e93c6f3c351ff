// engine::PathDocHandler and its node handlers: path files into paths.
#include "engine/PathDocHandler.h"

#include "engine/Params.h"
#include "engine/ParseXmlFile.h"

namespace engine {

void PathDocHandler::startElement(const std::string& name, const Params& attributes) {
    // Once a handler is pushed, elements go to it first; a path element itself is handled only
    // below, when the handler for it is pushed.
    if (getHandlerCount() != 0) {
        MasterDocHandler::startElement(name, attributes);
    }
    if (name == "splinePath") {
        Ref<SplinePath> path(new SplinePath());
        // Each new path of a kind replaces the recent pointer, so a file with two spline paths
        // leaves the second one as the recent spline path.
        m_made.emplace_back(path.get());
        m_recentSplinePath = path.get();
        pushHandler(name, new SplinePathDocHandler(path.get()));
    } else if (name == "linearPath") {
        Ref<LinearPath> path(new LinearPath());
        m_made.emplace_back(path.get());
        m_recentLinearPath = path.get();
        pushHandler(name, new LinearPathDocHandler(path.get()));
    }
}

void PathDocHandler::endElement(const std::string& name) {
    // Forwarding first lets the node handler finish, so recompute sees every node of the path
    // before it emits changedSignal.
    MasterDocHandler::endElement(name);
    if (name == "splinePath" && m_recentSplinePath) {
        m_recentSplinePath->recompute();
    } else if (name == "linearPath" && m_recentLinearPath) {
        m_recentLinearPath->recompute();
    }
}

Ref<Path> PathDocHandler::loadPath(const std::string& name) {
    const Ref<PathDocHandler> handler(new PathDocHandler());
    // A file that cannot be opened gives null; an error while parsing throws instead, as
    // parseXmlFile describes.
    if (!parseXmlFile(name, handler.get())) {
        return nullptr;
    }
    // When the file holds both kinds, the linear path is returned.
    if (handler->getRecentLinearPath()) {
        return Ref<Path>(handler->getRecentLinearPath());
    }
    return Ref<Path>(handler->getRecentSplinePath());
}

void SplinePathDocHandler::startElement(const std::string& name, const Params& attributes) {
    if (name != "splineNode" || !m_target) {
        return;
    }
    // A node without pos sits at (0, 0), and without sv it gets -1.
    m_target->addNode(new PathNodeSpline(attributes.getVector2f("pos", Vector2<float>(0.0f, 0.0f)),
                                         attributes.getFloat("sv", -1.0f)));
}

void LinearPathDocHandler::startElement(const std::string& name, const Params& attributes) {
    if (name != "linearNode" || !m_target) {
        return;
    }
    m_target->addNode(new PathNodeLinear(attributes.getVector2f("pos", Vector2<float>(0.0f, 0.0f))));
}

} // namespace engine
