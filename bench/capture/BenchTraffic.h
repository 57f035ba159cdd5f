/* The capture benchmark's traffic, frame by frame: the native sender builds frame i from it, and
   the counting side under Wine derives from it what each default filter must count. Plain C, so
   that the host's compiler and mingw's both take it. */
#ifndef TOLLGATE_BENCH_TRAFFIC_H
#define TOLLGATE_BENCH_TRAFFIC_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

enum
{
    TG_BENCH_REMOTE_HOSTS = 10000, /* a tenth of them on the test host's own subnet */
    TG_BENCH_MAX_FRAME = 1514
};

/* What frame i is. Addresses in network byte order, ports in host order. */
struct tg_bench_frame
{
    uint32_t remote;      /* the other end: 10.99.0.2-254 (the subnet) or 10.1.0.0/16 */
    uint16_t remote_port; /* 0 for ICMP, which carries no ports */
    uint16_t local_port;
    uint16_t ip_length;    /* IP total length: what a filter adds */
    uint16_t frame_length; /* Ethernet header and IP packet, no padding beyond it */
    uint8_t protocol;      /* 6, 17 or 1 */
    uint8_t sent;          /* 1: from the test host 10.99.0.1, else to it */
};

static inline uint64_t tg_bench_mix(uint64_t x)
{
    /* splitmix64: every frame's choices from its index alone, in any order */
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

static inline uint32_t tg_bench_address(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t value;
    memcpy(&value, bytes, 4);
    return value;
}

/* Mostly minimum-size frames (the highest frame rate a link carries), some middle-sized and
   some full ones; TCP, UDP and ICMP; web, FTP, mail, DNS and other ports; both directions. */
static inline void tg_bench_describe(uint64_t index, struct tg_bench_frame* frame)
{
    static const uint16_t ports[10] = {80, 80, 443, 21, 20, 53, 8080, 25, 110, 5000};
    const uint64_t r = tg_bench_mix(index);
    const uint32_t host = (uint32_t)(r % TG_BENCH_REMOTE_HOSTS);
    const unsigned kind = (unsigned)(r >> 20) % 10;
    const unsigned size = (unsigned)(r >> 40) % 16;

    frame->remote = host % 10 == 0 ? tg_bench_address(10, 99, 0, (uint8_t)(2 + host / 10 % 253))
                                   : tg_bench_address(10, 1, (uint8_t)(host >> 8), (uint8_t)host);
    frame->protocol = kind < 6 ? 6 : kind < 9 ? 17 : 1;
    frame->remote_port = frame->protocol == 1 ? 0 : ports[(r >> 28) % 10];
    frame->local_port = frame->protocol == 1 ? 0 : (uint16_t)(49152 + (r >> 36) % 16000);
    frame->ip_length = size < 14 ? 46 : size == 14 ? 576 : 1500;
    frame->frame_length = (uint16_t)(14 + frame->ip_length);
    frame->sent = (uint8_t)((r >> 52) & 1);
}

static inline void tg_bench_put16(uint8_t* at, uint16_t value)
{
    at[0] = (uint8_t)(value >> 8);
    at[1] = (uint8_t)value;
}

/* Writes frame i into buffer (TG_BENCH_MAX_FRAME bytes) and returns its length. The destination
   MAC is not the test host's, so its kernel drops the frame after the capture has seen it and
   sends nothing back. */
static inline size_t tg_bench_build(uint64_t index, uint8_t* buffer, struct tg_bench_frame* frame)
{
    static const uint8_t macs[12] = {0x02, 0, 0, 0, 0, 0x01, 0x02, 0, 0, 0, 0, 0x02};
    const uint32_t test_host = tg_bench_address(10, 99, 0, 1);
    uint8_t* ip = buffer + 14;
    uint8_t* l4 = ip + 20;
    uint32_t sum = 0;
    int i;

    tg_bench_describe(index, frame);
    memset(buffer, 0, frame->frame_length);
    memcpy(buffer, macs, sizeof macs);
    buffer[12] = 0x08;

    ip[0] = 0x45;
    tg_bench_put16(ip + 2, frame->ip_length);
    tg_bench_put16(ip + 4, (uint16_t)index);
    ip[8] = 64;
    ip[9] = frame->protocol;
    memcpy(ip + 12, frame->sent ? &test_host : &frame->remote, 4);
    memcpy(ip + 16, frame->sent ? &frame->remote : &test_host, 4);
    for (i = 0; i < 20; i += 2)
        sum += (uint32_t)(ip[i] << 8 | ip[i + 1]);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    tg_bench_put16(ip + 10, (uint16_t)~sum);

    if (frame->protocol == 1)
    {
        l4[0] = 8; /* echo request */
        return frame->frame_length;
    }
    tg_bench_put16(l4, frame->sent ? frame->local_port : frame->remote_port);
    tg_bench_put16(l4 + 2, frame->sent ? frame->remote_port : frame->local_port);
    if (frame->protocol == 17)
        tg_bench_put16(l4 + 4, (uint16_t)(frame->ip_length - 20));
    else
        l4[12] = 0x50; /* TCP data offset: 5 words */
    return frame->frame_length;
}

#endif
