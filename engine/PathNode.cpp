// engine::PathNode kinds: their elements in a path file.
#include "engine/PathNode.h"

#include "engine/XmlElementWriter.h"

namespace engine {

void PathNodeLinear::writeXml(XmlElementWriter* writer) {
    writer->beginElement("linearNode");
    writer->writeAttribute("pos", position);
    writer->endElement();
}

void PathNodeSpline::writeXml(XmlElementWriter* writer) {
    writer->beginElement("splineNode");
    writer->writeAttribute("pos", position);
    writer->writeAttribute("sv", shapeValue);
    writer->endElement();
}

} // namespace engine
