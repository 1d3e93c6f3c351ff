// IKrakenCell: the coin-eating monster cell as the level offers it popped coins.
#pragma once

namespace engine {
class Component;
}

class IKrakenCell {
public:
    // The kraken takes a coin now (its spawn sickness is over and its own reward has not begun).
    virtual bool canEat() = 0;
    // The kraken pulls the coin's picture into itself and chomps it.
    virtual void eatCoin(engine::Component* coin) = 0;

protected:
    IKrakenCell() = default;
    IKrakenCell(const IKrakenCell&) = default;
    IKrakenCell& operator=(const IKrakenCell&) = default;
    ~IKrakenCell() = default;
};
