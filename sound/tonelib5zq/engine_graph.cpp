// Melody engine: the routing graph. Links run from a sound's source toward
// the master output; activation walks them back from a node to everything
// that feeds it.
#include "sound/tonelib5zq/engine_graph.h"

#include <cstring>

#include "sound/tonelib5zq/engine.h"
#include "sound/tonelib5zq/engine_3d.h"
#include "sound/tonelib5zq/engine_services.h"

namespace {

// Keeps a fixed table of nodes and links in one SoundGraph, checks the links against a list of
// permitted pairs, and switches nodes on and off by reference count. Graph_Activate and
// Graph_Deactivate walk from a node against the direction of its links and run a visitor on each
// source they reach. Every link counts the activations that passed it, so a deactivation takes
// back only what an activation gave. Through its GraphNodeType a node opens its engine instance on
// activation and answers messages and queries. Graph_Open has to run first, and the finished
// routing is reported to the component of kind 19.
struct AllowedLink {
    uint8_t from;
    uint8_t to;
    bool several;
};

// Where `several` is false, a source may have only one link to nodes of that destination type;
// Graph_ValidateRouting enforces both this and the list of pairs.
constexpr AllowedLink kAllowedLinks[] = {
    {1, 3, false}, {1, 7, false}, {1, 6, false}, {2, 5, true}, {2, 3, true}, {2, 1, true}, {5, 4, false},
    {5, 3, true},  {5, 1, true},  {4, 3, true},  {4, 1, true}, {3, 1, true}, {7, 1, true}, {6, 1, true},
};

// Types 3 and 4 occur in the link list but cannot be made here, and type 8 is built by hand in
// Graph_Open.
bool Creatable(uint8_t type) { return type == 1 || type == 2 || type == 5 || type == 6 || type == 7; }

// Component_SendMessage passes on only the low byte, so the handler gets index 0 for this message
// and 1 for the removal.
constexpr int32_t kRouteMessage = (19 + 1) * 256;
constexpr int32_t kRouteRemovalMessage = kRouteMessage + 1;
constexpr int32_t kSlotStop = 16;
constexpr int32_t kBindPlayer = 2;

// A player node learns its player and the parts under it; no player
// unbinds it, so that it never routes an instance that was closed.
int32_t PlayerLinkMessage(GraphNode& node, const void* payload)
{
    const auto& m = *static_cast<const GraphNodeMessage*>(payload);
    if (m.code != kBindPlayer)
        return 0;
    if (!m.player) {
        node.instance = nullptr;
        node.handle = 0;
        for (ComponentInstance*& part : node.parts)
            part = nullptr;
        return 1;
    }
    node.instance = m.player;
    // Keeps the low byte of the handle, which for an open instance is its slot: 0x0203 gives 3.
    node.handle = uint8_t(m.player->handle);
    // The order fixes what each part is: parts[1] is the open child of kind 4, which
    // Graph_TypeCode tests. The parts are a snapshot, so a child opened or closed later shows only
    // after another bind message.
    constexpr uint8_t kPartKinds[kGraphPlayerParts] = {3, 4, 14};
    for (int32_t i = 0; i < kGraphPlayerParts; ++i) {
        node.parts[i] = nullptr;
        for (ComponentInstance* child = *Component_Children(m.player); child; child = child->nextSibling)
            if (child->kind == kPartKinds[i] && child->state == kComponentOpen) {
                node.parts[i] = child;
                break;
            }
    }
    return 1;
}

// The player whose link feeds `node`, if one does.
ComponentInstance* FeedingPlayer(const GraphNode& node)
{
    const auto* g = static_cast<const SoundGraph*>(Component_DataOfKind(17));
    if (!g)
        return nullptr;
    // Looks only at direct links, in table order, and the first bound player wins.
    for (const GraphLink* l = Graph_NextLink(*g, &node, true, nullptr); l; l = Graph_NextLink(*g, &node, true, l))
        if (l->from->type == 2 && l->from->instance)
            return l->from->instance;
    return nullptr;
}

// Copies the word out because a record may lie at an address not aligned for an int32_t.
int32_t WordAt(const void* bytes, int32_t offset)
{
    int32_t word;
    std::memcpy(&word, static_cast<const uint8_t*>(bytes) + offset, sizeof word);
    return word;
}

// The position record is stored whole, with its identifier in front, so finding the identifier
// there shows that one has arrived.
bool PositionSet(const GraphNode& node) { return WordAt(node.position, 0) == kGraphPositionRecord; }

// What a 3D processor holds goes to its instance once it has one.
void SendParameters(GraphNode& node)
{
    // Before activation there is no instance and the values simply stay in the node;
    // ThreeDActivate calls this again once it has opened one.
    if (!node.instance || node.type != 5)
        return;
    Send_3DOperation(node.instance, k3DSetGain, &node.parameters[1]);
    if (PositionSet(node)) {
        // The record's mode word and coordinates, in the handler's form.
        ThreeDPosition source{};
        std::memcpy(&source.mode, node.position + 4, sizeof source.mode);
        std::memcpy(source.at, node.position + 8, sizeof source.at);
        Send_3DOperation(node.instance, k3DSetSource, &source);
    }
}

int32_t ThreeDMessage(GraphNode& node, const void* record)
{
    // The enable word is only stored, for ThreeDQuery to hand back, while a position goes on to
    // the instance at once if there is one.
    switch (WordAt(record, 0)) {
    case kGraphEnableRecord: node.enabled = WordAt(record, 4); return 1;
    case kGraphPositionRecord:
        std::memcpy(node.position, record, sizeof node.position);
        SendParameters(node);
        return 1;
    default: return 0;
    }
}

// A position never set leaves the caller's record as it was.
int32_t ThreeDQuery(const GraphNode& node, void* record)
{
    switch (WordAt(record, 0)) {
    case kGraphEnableRecord: std::memcpy(static_cast<uint8_t*>(record) + 4, &node.enabled, 4); return 1;
    case kGraphPositionRecord:
        if (PositionSet(node))
            std::memcpy(record, node.position, sizeof node.position);
        return 1;
    default: return 0;
    }
}

// The held record of the identifier, -1 when none.
int32_t StageRecord(const GraphNode& node, int32_t identifier)
{
    for (int32_t i = 0; i < node.recordCount; ++i)
        if (WordAt(node.records[i], 0) == identifier)
            return i;
    return -1;
}

// A record replaces the one of its identifier, or takes the next of three.
int32_t StageMessage(GraphNode& node, const void* record)
{
    int32_t held = StageRecord(node, WordAt(record, 0));
    if (held < 0) {
        // With the table full, a new identifier is refused with 0, but records already held can
        // still be replaced.
        if (node.recordCount >= kGraphStageRecords)
            return 0;
        held = node.recordCount++;
    }
    std::memcpy(node.records[held], record, kGraphStageRecordBytes);
    return 1;
}

int32_t StageQuery(const GraphNode& node, void* record)
{
    const int32_t held = StageRecord(node, WordAt(record, 0));
    if (held < 0)
        return 0;
    std::memcpy(record, node.records[held], kGraphStageRecordBytes);
    return 1;
}

// 3D nodes drive a 3D instance under the player that feeds them; the
// output stage an instance of its own kind.
int32_t OpenStage(GraphNode& node, int32_t kind, int32_t argument, ComponentInstance* parent)
{
    // Answers 0 for success and 1 for failure, the reverse of Component_Open, because
    // ActivateVisit takes a nonzero answer as a failed activation.
    ComponentInstance* instance = nullptr;
    if (!Component_Open(parent, kind, &argument, &instance))
        return 1;
    node.instance = instance;
    node.handle = uint8_t(instance->handle);
    return 0;
}

void CloseStage(GraphNode& node)
{
    // A node whose activation failed has no instance, so its deactivation ends here.
    if (!node.instance)
        return;
    Component_CallMethod(node.instance, kSlotStop, nullptr);
    Component_Close(node.instance);
    node.instance = nullptr;
}

// The instance has to be open before SendParameters, which does nothing without one. The argument
// to `open` is 1 for a type 5 node and 2 for type 6.
int32_t ThreeDActivate(GraphNode& node, GraphNode*, int32_t on)
{
    if (!on) {
        CloseStage(node);
        return 0;
    }
    if (OpenStage(node, 8, node.type == 5 ? 1 : 2, FeedingPlayer(node)) != 0)
        return 1;
    SendParameters(node);
    return 0;
}

int32_t OutputActivate(GraphNode& node, GraphNode*, int32_t on)
{
    if (!on) {
        CloseStage(node);
        return 0;
    }
    // The kinds table gives kind 7 a single instance, so a second output node activated while the
    // first holds it fails and gets kNodeFailed.
    return OpenStage(node, 7, 3, nullptr);
}

// Without an activate function a player node is only counted and reported; its instance comes from
// the bind message.
constexpr GraphNodeType kPlayerLink = {nullptr, PlayerLinkMessage, nullptr};
// Parameters come through Graph_SetParameter; a 3D processor's records
// through its message and query.
constexpr GraphNodeType kThreeDNode = {ThreeDActivate, ThreeDMessage, ThreeDQuery};
constexpr GraphNodeType kThreeDStage = {ThreeDActivate, nullptr, nullptr};
constexpr GraphNodeType kOutputNode = {OutputActivate, StageMessage, StageQuery};

// Types without an entry, such as the root and the master output, get null, which ActivateVisit
// and Graph_NodeMessage test for.
const GraphNodeType* OpsOf(uint8_t type)
{
    switch (type) {
    case 2: return &kPlayerLink;
    case 5: return &kThreeDNode;
    case 6: return &kThreeDStage;
    case 7: return &kOutputNode;
    default: return nullptr;
    }
}

// One bit per id in 32-bit words: id 37 is bit 5 of word 1.
void TakeId(SoundGraph& g, uint8_t id) { g.ids[id >> 5] |= 1u << (id & 31); }
void FreeId(SoundGraph& g, uint8_t id) { g.ids[id >> 5] &= ~(1u << (id & 31)); }
bool IdTaken(const SoundGraph& g, uint8_t id) { return (g.ids[id >> 5] >> (id & 31)) & 1; }

const AllowedLink* Allowed(uint8_t from, uint8_t to)
{
    for (const AllowedLink& a : kAllowedLinks)
        if (a.from == from && a.to == to)
            return &a;
    return nullptr;
}

void Report(const SoundGraph& g, int32_t code, int32_t id)
{
    if (g.sink)
        g.sink(code, id);
}

// True when a walk along the links out of `node` comes back to a node on
// its own path.
bool Cycles(const SoundGraph& g, const GraphNode* node, const GraphNode** path, int32_t depth)
{
    // Only a node on the current path counts as a loop; two branches that meet again in one node
    // do not.
    for (int32_t i = 0; i < depth; ++i)
        if (path[i] == node)
            return true;
    // Bounds the recursion and keeps the write below inside the caller's array.
    if (depth >= kGraphNodes)
        return true;
    path[depth] = node;
    for (const GraphLink* l = Graph_NextLink(g, node, false, nullptr); l; l = Graph_NextLink(g, node, false, l))
        if (Cycles(g, l->to, path, depth + 1))
            return true;
    return false;
}

using Visitor = int32_t (*)(SoundGraph& g, GraphNode& node, GraphNode* linked);

// Visits every node feeding `node` through links whose masks still add
// channels; stops at the first visitor that answers 1.
int32_t Walk(SoundGraph& g, GraphNode* node, uint32_t seen, Visitor visit, int32_t depth);

int32_t ActivateVisit(SoundGraph& g, GraphNode& node, GraphNode* linked);

// One link's part of a walk: its source, then what feeds the source. A
// deactivation passes only links an activation passed before it.
int32_t WalkLink(SoundGraph& g, GraphLink& l, uint32_t seen, Visitor visit, int32_t depth)
{
    // Any visitor other than ActivateVisit is taken as a deactivation, so a new visitor would
    // lower the link counts.
    if (visit == ActivateVisit) {
        ++l.walks;
    } else {
        if (l.walks == 0)
            return 0;
        --l.walks;
    }
    if (visit(g, *l.from, l.to) == 1)
        return 1;
    // Channels add up along one path, not across siblings. With 0x0000FFFF seen and a link mask of
    // 0xFFFF0000 all 32 bits are covered: the source has been visited, but the walk does not go on
    // behind it.
    const uint32_t mask = seen | l.mask;
    return mask != 0xFFFFFFFF ? Walk(g, l.from, mask, visit, depth + 1) : 0;
}

int32_t Walk(SoundGraph& g, GraphNode* node, uint32_t seen, Visitor visit, int32_t depth)
{
    // Ends the recursion even when the links form a loop, as the walk does not validate the
    // routing itself.
    if (depth > kGraphNodes)
        return 0;
    for (const GraphLink* l = Graph_NextLink(g, node, true, nullptr); l; l = Graph_NextLink(g, node, true, l))
        if (WalkLink(g, g.links[l - g.links], seen, visit, depth) == 1)
            return 1;
    return 0;
}

int32_t ActivateVisit(SoundGraph& g, GraphNode& node, GraphNode* linked)
{
    // The count rises before the activation is tried and stays raised if it fails, so that each
    // activation is matched by one deactivation. A node reached by two links is started once and
    // holds two references, and a failed one is not tried again while references remain.
    if (node.references++ != 0) {
        Report(g, kGraphAlreadyActive, node.id);
        return 0;
    }
    if ((node.flags & kNodeConnectable) && node.ops && node.ops->activate &&
        node.ops->activate(node, linked, 1) != 0) {
        node.flags |= kNodeFailed;
        Report(g, kGraphActivateFailed, node.id);
        return 0;
    }
    Report(g, kGraphActivated, node.id);
    return 0;
}

int32_t DeactivateVisit(SoundGraph& g, GraphNode& node, GraphNode* linked)
{
    // Only the last reference shuts the node down, and a count already at 0 stays there.
    if (node.references == 0 || --node.references != 0)
        return 0;
    if ((node.flags & kNodeConnectable) && node.ops && node.ops->activate)
        node.ops->activate(node, linked, 0);
    // This unbinds player nodes too: FeedingPlayer skips such a player until a bind message names
    // it again, so binding has to come before the next activation.
    node.instance = nullptr;
    node.flags &= uint8_t(~kNodeFailed);
    node.handle = 0;
    Report(g, kGraphDeactivated, node.id);
    return 0;
}

int32_t GraphOpen(void* data, void*)
{
    Graph_Open(*static_cast<SoundGraph*>(data), Component_InstanceCount(2));
    return 1;
}

constexpr KindDescriptor kGraphDescriptor = {
    .kind = 17,
    .handler = [](void*, int32_t, void*) { return 0; },
    .dataSize = sizeof(SoundGraph),
    .eventMap = "\x04\x00\x07\x00\x0B\x01\x1B\x00  ",
    .open = GraphOpen,
};

}  // namespace

const KindDescriptor* Graph_Descriptor() { return &kGraphDescriptor; }

void Graph_Open(SoundGraph& g, int32_t players)
{
    // The sink is carried over the memset, so reopening the graph keeps its listener; everything
    // else starts at zero.
    void (*sink)(int32_t, int32_t) = g.sink;
    std::memset(&g, 0, sizeof g);
    g.sink = sink;
    g.players = players;
    // Id 0 stays taken for good, as Graph_NewId answers 0 when it has none left.
    TakeId(g, 0);
    for (GraphNode& n : g.nodes)
        n.id = kGraphRootId;
    g.root = Graph_CreateNode(g, 1, kGraphRootId);
    g.output = nullptr;
    // Graph_CreateNode refuses type 8, so the output node is filled in by hand. It has no
    // operations, and its activation is only counted and reported.
    for (GraphNode& n : g.nodes)
        if (!(n.flags & kNodeInUse)) {
            n = GraphNode{8, kGraphOutputId, uint8_t(kNodeInUse | kNodeConnectable), 0, nullptr, nullptr, 0, {}, {}};
            g.output = &n;
            break;
        }
}

// Gives the lowest unused id from 1 to 253 and marks it taken, so an id that never gets a node
// stays reserved. 254 and 255 are not handed out.
uint8_t Graph_NewId(SoundGraph& g)
{
    for (int32_t id = 1; id < 254; ++id)
        if (!IdTaken(g, uint8_t(id))) {
            TakeId(g, uint8_t(id));
            return uint8_t(id);
        }
    return 0;
}

// Null for a type that cannot be created or a full table. Ids should be unique, since
// Graph_FindNode answers the first match.
GraphNode* Graph_CreateNode(SoundGraph& g, uint8_t type, uint8_t id)
{
    if (!Creatable(type))
        return nullptr;
    for (GraphNode& n : g.nodes)
        if (!(n.flags & kNodeInUse)) {
            const bool source = type == 2;
            const bool connectable = type == 5 || type == 6 || type == 7;
            const uint8_t flags = uint8_t(kNodeInUse | (source ? kNodeSource : 0) | (connectable ? kNodeConnectable : 0));
            // The parameters start at 0 and 100, so a 3D processor that was never set sends a gain
            // of 100.
            n = GraphNode{type, id, flags, 0, OpsOf(type), nullptr, 0, {}, {0, 100}};
            if (id < 254)
                TakeId(g, id);
            return &n;
        }
    return nullptr;
}

GraphNode* Graph_FindNode(SoundGraph& g, uint8_t id)
{
    for (GraphNode& n : g.nodes)
        if ((n.flags & kNodeInUse) && n.id == id)
            return &n;
    return nullptr;
}

void Graph_DeleteNode(SoundGraph& g, uint8_t id)
{
    GraphNode* n = Graph_FindNode(g, id);
    if (!n)
        return;
    // A link may not outlive the node it names, nor what it activated.
    for (GraphLink& l : g.links)
        if (l.used && (l.from == n || l.to == n)) {
            // Has to come before the link is cleared: the walk needs its source and its count of
            // walks.
            Graph_DeactivateLink(g, &l);
            l = GraphLink{};
        }
    if (id != 0 && id < 254)
        FreeId(g, id);
    *n = GraphNode{};
    n->id = kGraphRootId;
}

// Only records the link: the pair is not checked until Graph_ValidateRouting, and nothing is
// activated. Null when an end is missing or the table is full.
GraphLink* Graph_Link(SoundGraph& g, GraphNode* from, GraphNode* to, uint32_t mask)
{
    if (!from || !to)
        return nullptr;
    for (GraphLink& l : g.links)
        if (!l.used) {
            l = GraphLink{from, to, mask, true, 0};
            return &l;
        }
    return nullptr;
}

// Does not deactivate. The link's count of walks is lost with it, so an active link needs
// Graph_DeactivateLink first, or the nodes behind it keep their references.
void Graph_Unlink(SoundGraph&, GraphLink* link)
{
    if (link)
        *link = GraphLink{};
}

GraphLink* Graph_FindLink(SoundGraph& g, const GraphNode* from, const GraphNode* to, uint32_t mask)
{
    // The link has to cover all the channels asked for but may carry more: 0xFF matches a request
    // for 0x0F, and a request for 0 matches whatever the mask is.
    for (GraphLink& l : g.links)
        if (l.used && l.from == from && l.to == to && (l.mask & mask) == mask)
            return &l;
    return nullptr;
}

int32_t Graph_CountLinks(const SoundGraph& g, const GraphNode* from)
{
    int32_t count = 0;
    for (const GraphLink* l = Graph_NextLink(g, from, false, nullptr); l; l = Graph_NextLink(g, from, false, l))
        ++count;
    return count;
}

// Continues by index behind `after`, which must point into this graph's own link table; null
// starts at the beginning.
const GraphLink* Graph_NextLink(const SoundGraph& g, const GraphNode* node, bool into, const GraphLink* after)
{
    for (int32_t i = after ? int32_t(after - g.links) + 1 : 0; i < kGraphLinks; ++i) {
        const GraphLink& l = g.links[i];
        if (l.used && (into ? l.to : l.from) == node)
            return &l;
    }
    return nullptr;
}

// There is one saved copy, and it includes the counts of walks. Nodes and their references are not
// part of it, so restoring after activations or deletions leaves links and nodes out of step.
void Graph_SaveLinks(SoundGraph& g) { std::memcpy(g.saved, g.links, sizeof g.links); }
void Graph_RestoreLinks(SoundGraph& g) { std::memcpy(g.links, g.saved, sizeof g.links); }

// Loops are looked for only from player nodes and are reported ahead of pairs that are not
// permitted.
int32_t Graph_ValidateRouting(const SoundGraph& g)
{
    const GraphNode* path[kGraphNodes + 1];
    for (const GraphNode& n : g.nodes)
        if ((n.flags & kNodeInUse) && n.type == 2 && Cycles(g, &n, path, 0))
            return kGraphLoop;
    for (int32_t i = 0; i < kGraphLinks; ++i) {
        const GraphLink& l = g.links[i];
        if (!l.used)
            continue;
        const AllowedLink* allowed = Allowed(l.from->type, l.to->type);
        if (!allowed)
            return kGraphRefused;
        if (allowed->several)
            continue;
        // Comparing with earlier links tests each pair once. It is the destination's type that
        // counts, so links from one source to two different nodes of type 7 are refused.
        for (int32_t j = 0; j < i; ++j) {
            const GraphLink& other = g.links[j];
            if (other.used && other.from == l.from && other.to->type == l.to->type)
                return kGraphRefused;
        }
    }
    return kGraphValid;
}

// The node itself is not visited, only what feeds it. Each call adds a reference along the way and
// needs one Graph_Deactivate to take it back.
void Graph_Activate(SoundGraph& g, GraphNode* node)
{
    if (node)
        Walk(g, node, 0, ActivateVisit, 0);
}

void Graph_Deactivate(SoundGraph& g, GraphNode* node)
{
    if (node)
        Walk(g, node, 0, DeactivateVisit, 0);
}

void Graph_ActivateLink(SoundGraph& g, const GraphLink* link)
{
    if (link && link->used)
        WalkLink(g, g.links[link - g.links], 0, ActivateVisit, 0);
}

void Graph_DeactivateLink(SoundGraph& g, const GraphLink* link)
{
    if (!link || !link->used)
        return;
    GraphLink& l = g.links[link - g.links];
    // Several activations may have passed this link, and each pass takes back one. WalkLink lowers
    // the count every time, so the loop ends; links behind it that no activation reached are
    // passed over by their own counts.
    while (l.walks > 0)
        WalkLink(g, l, 0, DeactivateVisit, 0);
}

int32_t Graph_NodeMessage(GraphNode* node, const void* payload)
{
    if (!node || !payload || !node->ops || !node->ops->message)
        return 0;
    return node->ops->message(*node, payload);
}

int32_t Graph_NodeQuery(const GraphNode* node, void* record)
{
    if (!node || !record || !node->ops || !node->ops->query)
        return 0;
    return node->ops->query(*node, record);
}

// The same player node has different codes by channel: 2 below channel 16, then 4 with a part of
// kind 4 and 3 without.
uint8_t Graph_TypeCode(const GraphNode& node, int32_t channel)
{
    // A player's upper channels are its samples' when it has a stream part.
    if (node.type == 2)
        return channel < 16 ? 2 : node.parts[1] ? 4 : 3;
    struct Code {
        uint8_t type;
        bool connectable;
        uint8_t code;
    };
    // Graph_CreateNode makes type 5 connectable while the row here says false, so it is the second
    // loop that finds its code, 5.
    constexpr Code kCodes[] = {{1, false, 8}, {3, false, 7}, {3, true, 11}, {4, false, 6},
                               {5, false, 5}, {6, true, 10}, {7, true, 9},  {8, true, 12}};
    const bool connectable = (node.flags & kNodeConnectable) != 0;
    for (const Code& c : kCodes)
        if (c.type == node.type && c.connectable == connectable)
            return c.code;
    // The table names one form of each type; the other form keeps its code.
    for (const Code& c : kCodes)
        if (c.type == node.type)
            return c.code;
    return 0;
}

// A player's link gives one record per channel in its mask, so 0x3 gives two; other links give a
// single record for channel 0. The result counts the records built, even when no service of kind
// 19 is open to receive them.
int32_t Graph_ReportRouting(SoundGraph& g)
{
    ComponentInstance* service = Component_FindOpen(19, 0);
    int32_t sent = 0;
    for (const GraphLink& l : g.links) {
        if (!l.used)
            continue;
        const bool player = l.from->type == 2;
        for (int32_t channel = 0; channel < (player ? 32 : 1); ++channel) {
            if (player && !(l.mask >> channel & 1))
                continue;
            GraphRouteRecord record{Graph_TypeCode(*l.from, channel), l.from->handle, Graph_TypeCode(*l.to, channel),
                                    l.to->handle, uint8_t(channel)};
            Component_SendMessage(service, kRouteMessage, &record);
            ++sent;
        }
    }
    return sent;
}

// Reads the node's handle, so it has to run before the deactivation that sets the handle to 0.
void Graph_RemoveRouting(const GraphNode& node)
{
    GraphRouteRemoval removal{Graph_TypeCode(node, 0), node.handle};
    Component_SendMessage(Component_FindOpen(19, 0), kRouteRemovalMessage, &removal);
}

int32_t Graph_SetParameter(GraphNode& node, int32_t which, int32_t value)
{
    if (node.type == 6) {
        if (which != 0 || value < 0 || value >= kGraphStageParameterLimit)
            return 0;
        node.parameters[0] = value;
        return 1;
    }
    if (node.type != 5 || (which != 0 && which != 1))
        return 0;
    // Parameter 1 is cut to a signed 16-bit value: 70000 is stored as 4464. The comparison uses
    // the cut value, and an unchanged one is not sent again but still answers 1.
    const int32_t stored = which == 1 ? int32_t(int16_t(value)) : value;
    if (node.parameters[which] != stored) {
        node.parameters[which] = stored;
        SendParameters(node);
    }
    return 1;
}

// Goes from an instance back to the first node in use that holds it. A player node can match as
// well, and ends the search without a report.
void Graph_OperationDone(ComponentInstance* instance)
{
    auto* g = static_cast<SoundGraph*>(Component_DataOfKind(17));
    for (int32_t i = 0; g && instance && i < kGraphNodes; ++i) {
        const GraphNode& node = g->nodes[i];
        if (!(node.flags & kNodeInUse) || node.instance != instance)
            continue;
        if (node.type == 5 || node.type == 6)
            Report(*g, kGraph3DDone, node.id);
        else if (node.type == 7)
            Report(*g, kGraphOutputDone, node.id);
        return;
    }
}
