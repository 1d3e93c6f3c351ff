// engine::PathDocHandler reads a path file, whose root element is the path; its sub-handlers
// engine::SplinePathDocHandler and engine::LinearPathDocHandler read the nodes of one path and
// also serve readers that meet a path element inside a larger document.
#pragma once

#include "engine/LinearPath.h"
#include "engine/MasterDocHandler.h"
#include "engine/Ref.h"
#include "engine/SplinePath.h"
#include "engine/SubDocHandler.h"

#include <string>
#include <vector>

namespace engine {

class PathDocHandler : public MasterDocHandler {
public:
    // "splinePath" and "linearPath" each make a new path and push the handler of its nodes;
    // anything inside an open path goes to that path's handler first.
    void startElement(const std::string& name, const Params& attributes) override;
    // At a path's end tag the path is recomputed once more: its listeners hear that it is whole,
    // and a node changed directly while it was read counts too.
    void endElement(const std::string& name) override;
    void startDocument() override {}
    void endDocument() override {}
    void characters(const std::string&) override {}

    // The most recent path of each kind this handler made; null before there is one. The handler
    // keeps every path it made alive while it lives, so a reader takes its own reference before
    // letting the handler go.
    LinearPath* getRecentLinearPath() const { return m_recentLinearPath; }
    SplinePath* getRecentSplinePath() const { return m_recentSplinePath; }

    // Reads the path file name through the engine's resources: its linear path when it has one,
    // else its spline path; null when the file cannot be opened or holds no path. Errors in the
    // file leave as engine::Exception naming the file and the place.
    static Ref<Path> loadPath(const std::string& name);

private:
    LinearPath* m_recentLinearPath = nullptr;
    SplinePath* m_recentSplinePath = nullptr;
    // Earlier paths of a file that holds more than one of a kind are freed with the handler.
    std::vector<Ref<Path>> m_made;
};

// Adds a node for each "splineNode" ("pos", default (0, 0); "sv", default -1) to its target.
class SplinePathDocHandler : public SubDocHandler {
public:
    // The target is not a counted reference: its owner keeps it alive through the parse.
    explicit SplinePathDocHandler(SplinePath* target) : m_target(target) {}

    void begin(const Params&) override {}
    void startElement(const std::string& name, const Params& attributes) override;

private:
    SplinePath* m_target;
};

// Adds a node for each "linearNode" ("pos", default (0, 0)) to its target.
class LinearPathDocHandler : public SubDocHandler {
public:
    explicit LinearPathDocHandler(LinearPath* target) : m_target(target) {}

    void begin(const Params&) override {}
    void startElement(const std::string& name, const Params& attributes) override;

private:
    LinearPath* m_target;
};

} // namespace engine
