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
enum : int32_t { kGraphAlreadyActive = 0, kGraphActivateFailed = 1, kGraphActivated = 2, kGraphDeactivated = 3 };

struct GraphNode;

struct GraphNodeType {
    // `on` 1 activates, 0 deactivates; non-zero is a failure.
    int32_t (*activate)(GraphNode& node, GraphNode* linked, int32_t on);
    int32_t (*message)(GraphNode& node, const void* payload);
};

struct GraphNode {
    uint8_t type;
    uint8_t id;
    uint8_t flags;
    int32_t references;  // incoming active links
    const GraphNodeType* ops;
    ComponentInstance* instance;
    uint8_t handle;
};

struct GraphLink {
    GraphNode* from;
    GraphNode* to;
    uint32_t mask;
    bool used;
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
void Graph_SaveLinks(SoundGraph& graph);
void Graph_RestoreLinks(SoundGraph& graph);
int32_t Graph_ValidateRouting(const SoundGraph& graph);
// Activation and deactivation of every node the links reach from `node`.
void Graph_Activate(SoundGraph& graph, GraphNode* node);
void Graph_Deactivate(SoundGraph& graph, GraphNode* node);
int32_t Graph_NodeMessage(GraphNode* node, const void* payload);

// Kind 17: its one instance's data is the graph, opened for the players.
const KindDescriptor* Graph_Descriptor();
