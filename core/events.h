/*
 * Defines the events posted toward the UI thread, each a class derived from CEventBase with public
 * fields and a numeric code from GetType. The codes 1 to 26 each belong to one class, except that
 * CPlanWindowEvent owns two and reports whichever it was built with, so a holder of a CEventBase
 * can tell which class it has before casting. Most events carry only a processor id and, where it
 * applies, a source, plan, window or channel id; the processor network events carry one value
 * each.
 */
#pragma once
// The events that carry model changes and device replies from any thread to
// the UI thread. Events carry ids, never pointers into the model: a handler
// looks the processor, source or plan up again and copes with its absence.
#include <cstdint>

// Root of all events; GetType is the only way to learn the derived class.
class CEventBase {
public:
    // Virtual, so an event deleted through a CEventBase pointer runs its derived destructor.
    virtual ~CEventBase() = default;
    // 0 is no class's code, so a bare CEventBase matches no derived type.
    virtual int GetType() const { return 0; }
};

// Link state changes of a channel.
class CNetConnectEvent : public CEventBase {
public:
    // Every class repeats this pattern: a kType constant that GetType returns.
    static constexpr int kType = 1;
    // The values `state` below can take.
    static constexpr uint8_t kConnecting = 1;
    static constexpr uint8_t kConnected = 2;
    static constexpr uint8_t kClosed = 3;
    // The device sent something since the link came up.
    static constexpr uint8_t kAnswered = 4;

    // Only the id travels; the receiver finds the channel again.
    CNetConnectEvent(uint32_t channelId, uint8_t state) : channelId(channelId), state(state) {}
    int GetType() const override { return kType; }

    uint32_t channelId;
    // One of kConnecting, kConnected, kClosed or kAnswered.
    uint8_t state;
};

class CProResolutionChangedEvent : public CEventBase {
public:
    static constexpr int kType = 2;

    // A rate left out is 60.
    CProResolutionChangedEvent(int32_t processorId, int32_t width, int32_t height, int32_t rate = 60)
        : processorId(processorId), width(width), height(height), rate(rate)
    {
    }
    int GetType() const override { return kType; }

    int32_t processorId;
    int32_t width;
    int32_t height;
    int32_t rate;
};

class CSigSrcAddedEvent : public CEventBase {
public:
    static constexpr int kType = 3;

    // Source events name both the processor and the source, since source ids are looked up within
    // their processor.
    CSigSrcAddedEvent(int32_t processorId, int32_t sourceId) : processorId(processorId), sourceId(sourceId) {}
    int GetType() const override { return kType; }

    int32_t processorId;
    int32_t sourceId;
};

class CSigSrcRemovedEvent : public CEventBase {
public:
    static constexpr int kType = 4;

    CSigSrcRemovedEvent(int32_t processorId, int32_t sourceId) : processorId(processorId), sourceId(sourceId) {}
    int GetType() const override { return kType; }

    int32_t processorId;
    int32_t sourceId;
};

// The source entries of the processor file were rewritten.
class CSigSrcRenameEvent : public CEventBase {
public:
    static constexpr int kType = 5;

    CSigSrcRenameEvent(int32_t processorId, int32_t sourceId) : processorId(processorId), sourceId(sourceId) {}
    int GetType() const override { return kType; }

    int32_t processorId;
    int32_t sourceId;
};

class CSigSrcUpdateEvent : public CEventBase {
public:
    static constexpr int kType = 6;

    CSigSrcUpdateEvent(int32_t processorId, int32_t sourceId) : processorId(processorId), sourceId(sourceId) {}
    int GetType() const override { return kType; }

    int32_t processorId;
    int32_t sourceId;
};

class CSigSrcJoinChangedEvent : public CEventBase {
public:
    static constexpr int kType = 7;

    // `joined` is not checked; callers pass 0 or 1.
    CSigSrcJoinChangedEvent(int32_t processorId, int32_t sourceId, uint8_t joined)
        : processorId(processorId), sourceId(sourceId), joined(joined)
    {
    }
    int GetType() const override { return kType; }

    int32_t processorId;
    int32_t sourceId;
    uint8_t joined; // 0 or 1
};

class CSigSrcResolutionChangedEvent : public CEventBase {
public:
    static constexpr int kType = 8;

    // As with the processor event, a rate left out is 60.
    CSigSrcResolutionChangedEvent(int32_t processorId, int32_t sourceId, int32_t width, int32_t height,
                                  int32_t rate = 60)
        : processorId(processorId), sourceId(sourceId), width(width), height(height), rate(rate)
    {
    }
    int GetType() const override { return kType; }

    int32_t processorId;
    int32_t sourceId;
    int32_t width;
    int32_t height;
    int32_t rate;
};

class CSigSrcSelChangedEvent : public CEventBase {
public:
    static constexpr int kType = 9;

    CSigSrcSelChangedEvent(int32_t processorId, int32_t sourceId) : processorId(processorId), sourceId(sourceId) {}
    int GetType() const override { return kType; }

    int32_t processorId;
    int32_t sourceId;
};

class CSigSrcChildChangedEvent : public CEventBase {
public:
    static constexpr int kType = 10;

    CSigSrcChildChangedEvent(int32_t processorId, int32_t sourceId, int32_t childId)
        : processorId(processorId), sourceId(sourceId), childId(childId)
    {
    }
    int GetType() const override { return kType; }

    int32_t processorId;
    int32_t sourceId;
    // The id of the child entry of the source that changed.
    int32_t childId;
};

// An OSD status reply, "I_F OSDSA a b status" ("O_F" on the output side),
// with the link it came on: which save it answers, and its status.
class COSDStatusEvent : public CEventBase {
public:
    static constexpr int kType = 11;

    // Only `status` is required; the link and the pair default to 0 and false.
    explicit COSDStatusEvent(int32_t status, uint32_t channelId = 0, bool outputSide = false, int32_t first = 0,
                             int32_t second = 0)
        : status(status), channelId(channelId), outputSide(outputSide), first(first), second(second)
    {
    }
    int GetType() const override { return kType; }

    int32_t status;
    uint32_t channelId;
    // True for an "O_F" reply, false for "I_F".
    bool outputSide;
    // `first` and `second` hold the reply's a and b, telling which save it answers.
    int32_t first;
    int32_t second;
};

// IPv4 values are packed with the first number in the most significant byte.
class CProcessorIPEvent : public CEventBase {
public:
    static constexpr int kType = 12;

    explicit CProcessorIPEvent(uint32_t address) : address(address) {}
    int GetType() const override { return kType; }

    // For a.b.c.d the value is a shifted left by 24, then b by 16, c by 8, and d.
    uint32_t address;
};

class CProcessorPortEvent : public CEventBase {
public:
    static constexpr int kType = 13;

    explicit CProcessorPortEvent(uint16_t port) : port(port) {}
    int GetType() const override { return kType; }

    uint16_t port;
};

class CProcessorSMEvent : public CEventBase {
public:
    static constexpr int kType = 14;

    // The subnet mask, as a 32-bit value.
    explicit CProcessorSMEvent(uint32_t mask) : mask(mask) {}
    int GetType() const override { return kType; }

    uint32_t mask;
};

class CProcessorGWEvent : public CEventBase {
public:
    static constexpr int kType = 15;

    explicit CProcessorGWEvent(uint32_t gateway) : gateway(gateway) {}
    int GetType() const override { return kType; }

    uint32_t gateway;
};

// The four numbers of the MAC reply, packed as an address.
class CProcessorMACEvent : public CEventBase {
public:
    static constexpr int kType = 16;

    explicit CProcessorMACEvent(uint32_t mac) : mac(mac) {}
    int GetType() const override { return kType; }

    uint32_t mac;
};

class CPlanSelChangedEvent : public CEventBase {
public:
    static constexpr int kType = 17;

    explicit CPlanSelChangedEvent(int32_t planId) : planId(planId) {}
    int GetType() const override { return kType; }

    // The newly selected plan's id.
    int32_t planId;
};

class CPlanListChangedEvent : public CEventBase {
public:
    static constexpr int kType = 18;

    // No payload: the receiver rereads the whole plan list.
    int GetType() const override { return kType; }
};

// One class for two codes: a window selected, or a window changed.
class CPlanWindowEvent : public CEventBase {
public:
    // The two codes this class returns; no other class uses them.
    static constexpr int kSelected = 19;
    static constexpr int kChanged = 20;

    // Without a code the event reports a selection.
    CPlanWindowEvent(int32_t planId, int32_t windowId, int32_t code = kSelected)
        : planId(planId), windowId(windowId), code(code)
    {
    }
    // Returns the stored code, not a constant, so one class serves both kinds; a code other than
    // the two is passed back unchanged.
    int GetType() const override { return code; }

    int32_t planId;
    int32_t windowId;
    int32_t code;
};

class CPlanHisAddedEvent : public CEventBase {
public:
    static constexpr int kType = 21;

    // `serial` names the history entry within the plan.
    CPlanHisAddedEvent(int32_t planId, int32_t serial) : planId(planId), serial(serial) {}
    int GetType() const override { return kType; }

    int32_t planId;
    int32_t serial;
};

class CPlanHisDeletedEvent : public CEventBase {
public:
    static constexpr int kType = 22;

    CPlanHisDeletedEvent(int32_t planId, int32_t serial) : planId(planId), serial(serial) {}
    int GetType() const override { return kType; }

    int32_t planId;
    int32_t serial;
};

class CPlanHisRecoveredEvent : public CEventBase {
public:
    static constexpr int kType = 23;

    CPlanHisRecoveredEvent(int32_t planId, int32_t serial) : planId(planId), serial(serial) {}
    int GetType() const override { return kType; }

    int32_t planId;
    int32_t serial;
};

class CGetProTypeEvent : public CEventBase {
public:
    static constexpr int kType = 24;

    explicit CGetProTypeEvent(int32_t processorId) : processorId(processorId) {}
    int GetType() const override { return kType; }

    int32_t processorId;
};

class CGetFPGAVerEvent : public CEventBase {
public:
    static constexpr int kType = 25;

    // No payload; the receiver asks the model for the version.
    int GetType() const override { return kType; }
};

class CGetSTMVerEvent : public CEventBase {
public:
    static constexpr int kType = 26;

    // Likewise without payload.
    int GetType() const override { return kType; }
};
