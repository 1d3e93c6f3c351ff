// engine::UrlConnection: a connection to a web address whose body is read as an input stream.
#pragma once

#include "engine/InputStream.h"
#include "engine/Object.h"

namespace engine {

class UrlConnection : public Object {
public:
    void setUseCaches(bool useCaches) { m_useCaches = useCaches; }
    bool getUseCaches() const { return m_useCaches; }

    virtual bool connect() = 0;
    // The same stream on every call; null when there is no connection.
    virtual InputStream* getInputStream() = 0;

private:
    bool m_useCaches = true;
};

} // namespace engine
