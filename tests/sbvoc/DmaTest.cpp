// The 8237's channel registers as a program writes them and as the card sees them.
#include <gtest/gtest.h>

#include "tests/sbvoc/CardRig.h"

namespace sbtest {
namespace {

struct DmaTest : ::testing::Test, CardRig {
    void program(uint32_t address, uint16_t count, uint8_t mode = 0x49) {
        machine.out(0x0A, 0x05);
        machine.out(0x0C, 0);
        machine.out(0x0B, mode);
        machine.out(0x02, uint8_t(address));
        machine.out(0x02, uint8_t(address >> 8));
        machine.out(0x03, uint8_t(count));
        machine.out(0x03, uint8_t(count >> 8));
        machine.out(0x83, uint8_t(address >> 16));
        machine.out(0x0A, 0x01);
    }
};

TEST_F(DmaTest, RegistersGoThroughTheFlipFlopAndReadBack) {
    machine.out(0x02, 0x99);  // a stray low byte: 0Ch puts the flip-flop back
    program(0x3ABCD, 0x1233);
    EXPECT_EQ(dma.address(1), 0x3ABCDu);
    EXPECT_EQ(dma.remaining(1), 0x1234u);
    machine.out(0x0C, 0);
    EXPECT_EQ(machine.in(0x02), 0xCD);
    EXPECT_EQ(machine.in(0x02), 0xAB);
    EXPECT_EQ(machine.in(0x03), 0x33);
    EXPECT_EQ(machine.in(0x03), 0x12);
    EXPECT_EQ(machine.in(0x83), 0x03);
}

TEST_F(DmaTest, ChannelIsReadyOnlyUnmaskedForMemoryToDevice) {
    EXPECT_FALSE(dma.ready(1));  // masked at power-on
    program(0x20000, 15, 0x45);  // device-to-memory: a recording, not playback
    EXPECT_FALSE(dma.ready(1));
    program(0x20000, 15);
    EXPECT_TRUE(dma.ready(1));
    EXPECT_FALSE(dma.ready(0));
    machine.out(0x0A, 0x05);
    EXPECT_FALSE(dma.ready(1));
}

TEST_F(DmaTest, AddressWrapsInsideItsPage) {
    for (uint32_t a : {0x1FFFEu, 0x1FFFFu, 0x10000u, 0x10001u}) machine.memory()[a] = uint8_t(a);
    program(0x1FFFE, 3);
    uint8_t bytes[4] = {};
    ASSERT_EQ(dma.peek(1, bytes, 4), 4u);
    EXPECT_EQ(bytes[0], 0xFE);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 0x00);
    EXPECT_EQ(bytes[3], 0x01);
    EXPECT_EQ(dma.address(1), 0x1FFFEu);  // peeking does not move the channel
}

TEST_F(DmaTest, TerminalCountMasksTheChannelAndFlagsTheStatus) {
    program(0x20000, 3);
    uint8_t bytes[10];
    EXPECT_EQ(dma.peek(1, bytes, 10), 4u);  // no further than the count
    dma.advance(1, 3);
    EXPECT_FALSE(dma.terminalCount(1));
    dma.advance(1, 1);
    EXPECT_TRUE(dma.terminalCount(1));
    EXPECT_FALSE(dma.ready(1));
    EXPECT_EQ(dma.address(1), 0x20004u);
    EXPECT_EQ(dma.remaining(1), 0x10000u);  // the count has wrapped to FFFFh
    EXPECT_EQ(machine.in(0x08) & 0x0F, 0x02);
    EXPECT_EQ(machine.in(0x08) & 0x0F, 0x00);  // reading the status cleared it
}

TEST_F(DmaTest, PageAboveMemoryReadsTheFloatingBus) {
    program(0xFF0000, 7);
    uint8_t bytes[8] = {};
    ASSERT_EQ(dma.peek(1, bytes, 8), 8u);
    for (uint8_t b : bytes) EXPECT_EQ(b, 0xFF);
}

}  // namespace
}  // namespace sbtest
