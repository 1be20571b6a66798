// Melody engine: the routing of sound between nodes (the master output,
// players, 3D processors, output stages), with the checks that keep it a
// tree and the activation that follows the links.
#pragma once

#include <cstdint>

struct ComponentInstance;
struct KindDescriptor;

inline constexpr int32_t kGraphNodes = 128;
inline constexpr int32_t kGraphLinks = 128;
inline constexpr uint8_t kGraphRootId = 255;
inline constexpr uint8_t kGraphOutputId = 254;

enum : uint8_t { kNodeSource = 1, kNodeConnectable = 2, kNodeInUse = 4, kNodeFailed = 8 };

// Routing results.
enum : int32_t { kGraphValid = 0, kGraphRefused = 5, kGraphLoop = 6 };

// Codes reported to the event sink with the node's id.
enum : int32_t {
    kGraphAlreadyActive = 0, kGraphActivateFailed = 1, kGraphActivated = 2, kGraphDeactivated = 3,
    kGraph3DDone = 5, kGraphOutputDone = 6
};

struct GraphNode;

struct GraphNodeType {
    // `on` 1 activates, 0 deactivates; non-zero is a failure.
    int32_t (*activate)(GraphNode& node, GraphNode* linked, int32_t on);
    // 1 when the node takes the payload.
    int32_t (*message)(GraphNode& node, const void* payload);
    // Fills the record the caller names; 1 when the node answers it.
    int32_t (*query)(const GraphNode& node, void* record);
};

inline constexpr int32_t kGraphPlayerParts = 3;  // the MIDI handler, the stream player, the player service

// A 3D node's records start with their type word: 0 the enable record
// {0, enabled}, 5 the 28-byte position record {5, mode, x, y, z, ...}.
inline constexpr int32_t kGraphEnableRecord = 0;
inline constexpr int32_t kGraphPositionRecord = 5;
inline constexpr int32_t kGraphPositionBytes = 28;
// An output stage holds up to three 72-byte records, each named by its
// first word (the identifier of the output stage's presets).
inline constexpr int32_t kGraphStageRecords = 3;
inline constexpr int32_t kGraphStageRecordBytes = 72;
// A 3D stage's byte parameter stays below this.
inline constexpr int32_t kGraphStageParameterLimit = 3;

struct GraphNode {
    uint8_t type;
    uint8_t id;
    uint8_t flags;
    int32_t references;  // incoming active links
    const GraphNodeType* ops;
    ComponentInstance* instance;
    uint8_t handle;
    // By type: a player's parts; a 3D processor's two parameters, sent to
    // its instance when they change (a 3D stage's byte parameter is the
    // first).
    ComponentInstance* parts[kGraphPlayerParts];
    int32_t parameters[2];
    // A 3D processor's enable flag and position record (type word 0 until
    // one is set); the position goes to its instance whenever it has one.
    int32_t enabled;
    uint8_t position[kGraphPositionBytes];
    // An output stage's records.
    uint8_t records[kGraphStageRecords][kGraphStageRecordBytes];
    int32_t recordCount;
};

// A player node's message {2, the player} binds it to its player.
struct GraphNodeMessage {
    int32_t code;
    ComponentInstance* player;
};

// What the routing service (kind 19) is sent for each routed channel:
// the type codes of the two ends and their handle bytes.
struct GraphRouteRecord {
    uint8_t sourceCode;
    uint8_t sourceHandle;
    uint8_t targetCode;
    uint8_t targetHandle;
    uint8_t channel;
};
struct GraphRouteRemoval {
    uint8_t code;
    uint8_t handle;
};

struct GraphLink {
    GraphNode* from;
    GraphNode* to;
    uint32_t mask;
    bool used;
    // Activation walks that passed this link and were not yet undone; a
    // deactivation follows only these.
    int32_t walks;
};

struct SoundGraph {
    int32_t players;
    uint32_t ids[8];  // 256 bits
    GraphNode nodes[kGraphNodes];
    GraphLink links[kGraphLinks];
    GraphLink saved[kGraphLinks];
    GraphNode* root;
    GraphNode* output;
    uint32_t counters[40];
    void (*sink)(int32_t code, int32_t id);
};

void Graph_Open(SoundGraph& graph, int32_t players);
// The first free id from 1 upward, taken; 0 when none is left.
uint8_t Graph_NewId(SoundGraph& graph);
GraphNode* Graph_CreateNode(SoundGraph& graph, uint8_t type, uint8_t id);
void Graph_DeleteNode(SoundGraph& graph, uint8_t id);
GraphNode* Graph_FindNode(SoundGraph& graph, uint8_t id);
GraphLink* Graph_Link(SoundGraph& graph, GraphNode* from, GraphNode* to, uint32_t mask);
void Graph_Unlink(SoundGraph& graph, GraphLink* link);
GraphLink* Graph_FindLink(SoundGraph& graph, const GraphNode* from, const GraphNode* to, uint32_t mask);
int32_t Graph_CountLinks(const SoundGraph& graph, const GraphNode* from);
// The links into (`into` true) or out of a node, in link order: the first
// after `after`, or the first of all when `after` is none; none when no
// more is left.
const GraphLink* Graph_NextLink(const SoundGraph& graph, const GraphNode* node, bool into, const GraphLink* after);
void Graph_SaveLinks(SoundGraph& graph);
void Graph_RestoreLinks(SoundGraph& graph);
int32_t Graph_ValidateRouting(const SoundGraph& graph);
// Activation and deactivation of every node the links reach from `node`.
void Graph_Activate(SoundGraph& graph, GraphNode* node);
void Graph_Deactivate(SoundGraph& graph, GraphNode* node);
// The same for one link: its source and what feeds it. Deactivating a
// link undoes every activation walk that passed it, so a link unlinked
// after its deactivation leaves no count behind, whatever was linked
// around it meanwhile.
void Graph_ActivateLink(SoundGraph& graph, const GraphLink* link);
void Graph_DeactivateLink(SoundGraph& graph, const GraphLink* link);
// The payload to the node type's message operation; 0 when it has none or
// refuses.
int32_t Graph_NodeMessage(GraphNode* node, const void* payload);
// The node type's query: 1 when it filled `record`, 0 when it has no
// query or does not know the record.
int32_t Graph_NodeQuery(const GraphNode* node, void* record);
// A 3D node's parameter 0 (32 bits) or 1 (16 bits, 100 at first), sent to
// its instance when it changes, or a 3D stage's byte parameter (0, below
// 3); 0 for another node, parameter or value.
int32_t Graph_SetParameter(GraphNode& node, int32_t which, int32_t value);
// The routing service's code for a node, 2 to 12; `channel` picks a
// player's half.
uint8_t Graph_TypeCode(const GraphNode& node, int32_t channel);
// Sends the routing service a record for every channel of every link out
// of a player node, and one for every other link; the records sent.
int32_t Graph_ReportRouting(SoundGraph& graph);
void Graph_RemoveRouting(const GraphNode& node);
// An operation of the instance a node drives has completed: code 5 for a
// 3D node, 6 for the output stage, with the node's id; nothing for an
// instance no node drives.
void Graph_OperationDone(ComponentInstance* instance);

// Kind 17: its one instance's data is the graph, opened for the players.
const KindDescriptor* Graph_Descriptor();
