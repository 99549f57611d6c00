// The doubly linked edge lists a body keeps of its contacts and joints: an
// edge has prev and next, the list a head pointer in the body.
#pragma once

namespace engine {

template <class Edge>
void pushEdge(Edge*& head, Edge* edge) {
    edge->prev = nullptr;
    edge->next = head;
    if (head) head->prev = edge;
    head = edge;
}

template <class Edge>
void removeEdge(Edge*& head, Edge* edge) {
    if (edge->prev) edge->prev->next = edge->next;
    if (edge->next) edge->next->prev = edge->prev;
    if (head == edge) head = edge->next;
    edge->prev = edge->next = nullptr;
}

}  // namespace engine
