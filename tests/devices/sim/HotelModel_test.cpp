/*
 * Sends text commands to the simulated plate hotel and checks its replies, its status byte and
 * where the plates end up. The model keeps plates in numbered bays and on one table, and a
 * transfer between them stays busy for a set action time. Each command gets the time from the
 * caller, so the tests hold the clock still and end actions through Finish or a zero action time.
 */
#include "HotelModel.h"

#include <gtest/gtest.h>

#include <memory>

namespace zentrel {
namespace {

using namespace std::chrono_literals;
using sim::THotelModel;

// Commands run one after another on a hotel whose odd bays hold plates;
// `later` lets the running action end first.
TEST(HotelModel, AnswersEveryCommand) {
    // The order matters, as each reply depends on the state left by the steps before. mv:st
    // carries a plate from bay to table: er 25 means an empty bay, er 32 a table already taken.
    // mv:ts carries it back: er 31 means an empty table, er 26 an occupied bay. A bay number out
    // of range or not three digits long gives er 05, and a move during another gives er 01.
    const struct {
        const char* command;
        bool later;
        const char* reply;
    } steps[] = {
        {"ch:bs", false, "bs 02"},
        {"mv:st 002", false, "er 25"},
        {"mv:ts 001", false, "er 31"},
        {"mv:st 043", false, "er 05"},
        {"mv:st 000", false, "er 05"},
        {"mv:st 5", false, "er 05"},
        {"mv:st 001", false, "ok"},
        {"ch:bs", false, "bs 91"},  // busy, shovel and table occupied
        {"mv:st 003", false, "er 01"},
        {"mv:st 003", true, "er 32"},
        {"ch:bs", false, "bs 82"},
        {"mv:ts 003", false, "er 26"},
        {"mv:ts 002", false, "ok"},
        {"ch:bs", true, "bs 02"},
        {"ll:gp 002", false, "ok"},
        {"ch:bs", true, "bs 22"},
        {"ch:it", false, "it 37.0 36.8"},
        {"ch:be", false, "be 00"},
        {"ch:bw", false, "bw 00"},
        {"xx:yy", false, "er 03"},
        {"sb:cp 000", false, "ok"},
    };
    THotelModel hotel;
    for (int bay = 1; bay <= THotelModel::kBays; bay += 2) hotel.SetBayOccupied(bay, true);
    // With now fixed, an hour-long action can't run out by itself; only Finish ends it, so the
    // busy replies don't depend on how fast the test runs.
    hotel.SetActionTime(1h);
    const auto now = sim::TSimClock::clock::now();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.command);
        if (s.later) hotel.Finish();
        EXPECT_EQ(hotel.Execute(s.command, now), s.reply);
    }
    // The plate taken from bay 1 was put into bay 2, which started empty.
    EXPECT_FALSE(hotel.BayOccupied(1));
    EXPECT_TRUE(hotel.BayOccupied(2));
}

TEST(HotelModel, RegistersAndTemperatureKnobs) {
    THotelModel hotel;
    const auto now = sim::TSimClock::clock::now();
    hotel.SetErrorRegister(0x0B);
    hotel.SetWarningRegister(0x0D);
    hotel.SetDoorOpen(true);
    hotel.SetTemperatures(37, 36.75);
    hotel.SetDecimalComma(true);
    EXPECT_EQ(hotel.Execute("ch:bs", now), "bs 4E");
    EXPECT_EQ(hotel.Execute("ch:be", now), "be 0B");
    EXPECT_EQ(hotel.Execute("ch:bw", now), "bw 0D");
    // One decimal is sent, so 36.75 is rounded to 36,8.
    EXPECT_EQ(hotel.Execute("ch:it", now), "it 37,0 36,8");
    EXPECT_EQ(hotel.Execute("rs:be", now), "ok");
    // Resetting takes 0C off the status, from 4E to 42; the 40 of the open door stays.
    EXPECT_EQ(hotel.Execute("ch:bs", now), "bs 42");
}

// Each bay's plate is a colony plate of its own seed; a transfer carries the
// very plate between bay and table, and a plate laid by a test is the one
// that comes out.
TEST(HotelModel, TransfersCarryTheBaysOwnPlate) {
    THotelModel hotel;
    hotel.SetPlateSeed(5000);
    hotel.SetBayOccupied(1, true);
    hotel.SetBayOccupied(3, true);
    const sim::TSimSceneRef first = hotel.BayScene(1), third = hotel.BayScene(3);
    ASSERT_TRUE(first && third);
    // A bay's seed is the base plus its number: 5000 + 3.
    EXPECT_EQ(hotel.BaySeed(3), 5003u);
    EXPECT_EQ(first->Kind, sim::TSimSceneKind::Plate);
    EXPECT_NE(first->Colonies.back().X, third->Colonies.back().X);
    EXPECT_EQ(hotel.BayScene(3)->Colonies.size(), sim::ColonyPlate(5003).Colonies.size());
    EXPECT_EQ(hotel.BayScene(2), nullptr);

    const auto now = sim::TSimClock::clock::now();
    // Zero time means a transfer is over by the next command, even at the same now, so no Finish
    // is needed.
    hotel.SetActionTime(0s);
    ASSERT_EQ(hotel.Execute("mv:st 001", now), "ok");
    // Compares the references, not the contents: it must be the same scene object, not an equal
    // copy.
    EXPECT_EQ(hotel.TableScene(), first);
    EXPECT_EQ(hotel.BayScene(1), nullptr);
    const sim::TSimSceneRef laid = std::make_shared<const sim::TSimScene>(sim::ColonyPlate({{1, 2, 1.5}}, 9));
    hotel.SetTableScene(laid);
    ASSERT_EQ(hotel.Execute("mv:ts 002", now), "ok");
    EXPECT_EQ(hotel.BayScene(2), laid);
    EXPECT_EQ(hotel.TableScene(), nullptr);
    // A refused transfer moves nothing.
    EXPECT_EQ(hotel.Execute("mv:st 004", now), "er 25");
    EXPECT_EQ(hotel.BayScene(3), third);
    EXPECT_EQ(hotel.TableScene(), nullptr);

    hotel.SetBayScene(4, first);
    EXPECT_TRUE(hotel.BayOccupied(4));
    // Occupancy and scene go together: laying a scene marks the bay occupied, and clearing the
    // mark drops the scene.
    hotel.SetBayOccupied(4, false);
    EXPECT_EQ(hotel.BayScene(4), nullptr);
}

}  // namespace
}  // namespace zentrel
