#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "rithmic/protocol/RithmicTemplates.h"

namespace vc::rithmic::test {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// Every rti message with its fields in declaration order: name, number, label, type. An enum
// type names the enum that the message declares for the field; the field itself is an int32.
struct SchemaRow {
  std::string_view message;
  std::string_view fields;
};

const std::vector<SchemaRow>& Schema() {
  static const std::vector<SchemaRow> schema = {
      {"Base", R"(
        template_id 154467 optional int32
     )"},
      {"RequestLogin", R"(
        template_id 154467 optional int32
        template_version 153634 optional string
        user_msg 132760 repeated string
        user 131003 optional string
        password 130004 optional string
        app_name 130002 optional string
        app_version 131803 optional string
        system_name 153628 optional string
        infra_type 153621 optional enum SysInfraType
        mac_addr 144108 repeated string
        os_version 144021 optional string
        os_platform 144020 optional string
        aggregated_quotes 153644 optional bool
     )"},
      {"ResponseLogin", R"(
        template_id 154467 optional int32
        template_version 153634 optional string
        user_msg 132760 repeated string
        rp_code 132766 repeated string
        fcm_id 154013 optional string
        ib_id 154014 optional string
        country_code 154712 optional string
        state_code 154713 optional string
        unique_user_id 153428 optional string
        heartbeat_interval 153633 optional double
     )"},
      {"RequestLogout", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
     )"},
      {"ResponseLogout", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rp_code 132766 repeated string
     )"},
      {"RequestRithmicSystemInfo", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
     )"},
      {"ResponseRithmicSystemInfo", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rp_code 132766 repeated string
        system_name 153628 repeated string
        has_aggregated_quotes 153649 repeated bool
     )"},
      {"RequestHeartbeat", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        ssboe 150100 optional int32
        usecs 150101 optional int32
     )"},
      {"ResponseHeartbeat", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rp_code 132766 repeated string
        ssboe 150100 optional int32
        usecs 150101 optional int32
     )"},
      {"Reject", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rp_code 132766 repeated string
     )"},
      {"ForcedLogout", R"(
        template_id 154467 optional int32
     )"},
      {"RequestSearchSymbols", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        search_text 120008 optional string
        exchange 110101 optional string
        product_code 100749 optional string
        instrument_type 110116 optional enum InstrumentType
        pattern 155008 optional enum Pattern
     )"},
      {"ResponseSearchSymbols", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rq_handler_rp_code 132764 repeated string
        rp_code 132766 repeated string
        symbol 110100 optional string
        exchange 110101 optional string
        symbol_name 100003 optional string
        product_code 100749 optional string
        instrument_type 110116 optional string
        expiration_date 100067 optional string
     )"},
      {"RequestFrontMonthContract", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        symbol 110100 optional string
        exchange 110101 optional string
        need_updates 154352 optional bool
     )"},
      {"ResponseFrontMonthContract", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rp_code 132766 repeated string
        symbol 110100 optional string
        exchange 110101 optional string
        is_front_month_symbol 149166 optional bool
        symbol_name 100003 optional string
        trading_symbol 157095 optional string
        trading_exchange 157096 optional string
     )"},
      {"RequestMarketDataUpdate", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        symbol 110100 optional string
        exchange 110101 optional string
        request 100000 optional enum Request
        update_bits 154211 optional uint32
     )"},
      {"ResponseMarketDataUpdate", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rp_code 132766 repeated string
     )"},
      {"LastTrade", R"(
        template_id 154467 optional int32
        symbol 110100 optional string
        exchange 110101 optional string
        presence_bits 149138 optional uint32
        clear_bits 154571 optional uint32
        is_snapshot 110121 optional bool
        trade_price 100006 optional double
        trade_size 100178 optional int32
        aggressor 112003 optional enum TransactionType
        exchange_order_id 149238 optional string
        aggressor_exchange_order_id 154641 optional string
        net_change 100011 optional double
        percent_change 100056 optional double
        volume 100032 optional uint64
        vwap 101379 optional double
        trade_time 100379 optional string
        ssboe 150100 optional int32
        usecs 150101 optional int32
        source_ssboe 150400 optional int32
        source_usecs 150401 optional int32
        source_nsecs 150404 optional int32
        jop_ssboe 150600 optional int32
        jop_nsecs 150604 optional int32
     )"},
      {"BestBidOffer", R"(
        template_id 154467 optional int32
        symbol 110100 optional string
        exchange 110101 optional string
        presence_bits 149138 optional uint32
        clear_bits 154571 optional uint32
        is_snapshot 110121 optional bool
        bid_price 100022 optional double
        bid_size 100030 optional int32
        bid_orders 154403 optional int32
        bid_implicit_size 154867 optional int32
        bid_time 100266 optional string
        ask_price 100025 optional double
        ask_size 100031 optional int32
        ask_orders 154404 optional int32
        ask_implicit_size 154868 optional int32
        ask_time 100267 optional string
        lean_price 154909 optional double
        ssboe 150100 optional int32
        usecs 150101 optional int32
     )"},
      {"RequestTimeBarUpdate", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        symbol 110100 optional string
        exchange 110101 optional string
        request 100000 optional enum Request
        bar_type 119200 optional enum BarType
        bar_type_period 119112 optional int32
     )"},
      {"ResponseTimeBarUpdate", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rp_code 132766 repeated string
     )"},
      {"TimeBar", R"(
        template_id 154467 optional int32
        symbol 110100 optional string
        exchange 110101 optional string
        type 119200 optional enum BarType
        period 119112 optional string
        marker 119100 optional int32
        num_trades 119109 optional uint64
        volume 119110 optional uint64
        bid_volume 119117 optional uint64
        ask_volume 119118 optional uint64
        open_price 100019 optional double
        close_price 100021 optional double
        high_price 100012 optional double
        low_price 100013 optional double
        settlement_price 100070 optional double
        has_settlement_price_flag 149138 optional bool
        must_clear_settlement_price 154571 optional bool
     )"},
      {"RequestTimeBarReplay", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        symbol 110100 optional string
        exchange 110101 optional string
        bar_type 119200 optional enum BarType
        bar_type_period 119112 optional int32
        start_index 153002 optional int32
        finish_index 153003 optional int32
        user_max_count 154020 optional int32
        direction 149253 optional enum Direction
        time_order 149307 optional enum TimeOrder
        resume_bars 153642 optional bool
     )"},
      {"ResponseTimeBarReplay", R"(
        template_id 154467 optional int32
        request_key 132758 optional string
        user_msg 132760 repeated string
        rq_handler_rp_code 132764 repeated string
        rp_code 132766 repeated string
        symbol 110100 optional string
        exchange 110101 optional string
        type 119200 optional enum BarType
        period 119112 optional string
        marker 119100 optional int32
        num_trades 119109 optional uint64
        volume 119110 optional uint64
        bid_volume 119117 optional uint64
        ask_volume 119118 optional uint64
        open_price 100019 optional double
        close_price 100021 optional double
        high_price 100012 optional double
        low_price 100013 optional double
        settlement_price 100070 optional double
        has_settlement_price_flag 149138 optional bool
        must_clear_settlement_price 154571 optional bool
     )"},
      {"RequestTickBarReplay", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        symbol 110100 optional string
        exchange 110101 optional string
        bar_type 119200 optional enum BarType
        bar_sub_type 119208 optional enum BarSubType
        bar_type_specifier 148162 optional string
        start_index 153002 optional int32
        finish_index 153003 optional int32
        user_max_count 154020 optional int32
        custom_session_open_ssm 119209 optional int32
        custom_session_close_ssm 119210 optional int32
        direction 149253 optional enum Direction
        time_order 149307 optional enum TimeOrder
        resume_bars 153642 optional bool
     )"},
      {"ResponseTickBarReplay", R"(
        template_id 154467 optional int32
        request_key 132758 optional string
        user_msg 132760 repeated string
        rq_handler_rp_code 132764 repeated string
        rp_code 132766 repeated string
        symbol 110100 optional string
        exchange 110101 optional string
        type 119200 optional enum BarType
        sub_type 119208 optional enum BarSubType
        type_specifier 148162 optional string
        data_bar_seq_num 119225 repeated string
        num_trades 119204 optional uint64
        volume 119205 optional uint64
        bid_volume 119213 optional uint64
        ask_volume 119214 optional uint64
        open_price 100019 optional double
        close_price 100021 optional double
        high_price 100012 optional double
        low_price 100013 optional double
        custom_session_open_ssm 119209 optional int32
        data_bar_ssboe 119202 repeated int32
        data_bar_usecs 119203 repeated int32
     )"},

  };
  return schema;
}

struct FieldRow {
  std::string name;
  int number = 0;
  std::string label;
  std::string type;
};

std::vector<FieldRow> ParseFields(std::string_view text) {
  std::vector<FieldRow> rows;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    FieldRow row;
    if (!(words >> row.name >> row.number >> row.label >> row.type)) continue;
    std::string enum_name;
    if (words >> enum_name) row.type += " " + enum_name;
    rows.push_back(row);
  }
  return rows;
}

// "RequestPnLPositionUpdates" -> "request_pnl_position_updates.proto".
std::string FileNameOf(std::string_view message) {
  std::string name(message);
  if (auto at = name.find("PnL"); at != std::string::npos) name.replace(at, 3, "Pnl");
  std::string file;
  for (char c : name) {
    if (std::isupper(static_cast<unsigned char>(c)) && !file.empty()) file.push_back('_');
    file.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return file + ".proto";
}

// "template_id" -> "templateId": the JSON name when the schema declares none of its own.
std::string LowerCamel(std::string_view name) {
  std::string camel;
  bool upper = false;
  for (char c : name) {
    if (c == '_') {
      upper = true;
      continue;
    }
    camel.push_back(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
    upper = false;
  }
  return camel;
}

const Descriptor* Find(std::string_view message) {
  return DescriptorPool::generated_pool()->FindMessageTypeByName("rti." + std::string(message));
}

TEST(SchemaTableTest, EachMessageIsAloneInItsFile) {
  for (const SchemaRow& row : Schema()) {
    SCOPED_TRACE(std::string(row.message));
    const Descriptor* type = Find(row.message);
    ASSERT_NE(type, nullptr);
    const FileDescriptor* file = type->file();
    EXPECT_EQ(file->name(), FileNameOf(row.message));
    EXPECT_EQ(file->package(), "rti");
    EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO2);
    EXPECT_EQ(file->message_type_count(), 1);
    EXPECT_EQ(file->enum_type_count(), 0);
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_EQ(file->service_count(), 0);
    EXPECT_EQ(file->extension_count(), 0);
    EXPECT_EQ(type->nested_type_count(), 0);
    EXPECT_EQ(type->oneof_decl_count(), 0);
    EXPECT_EQ(type->extension_range_count(), 0);
  }
}

TEST(SchemaTableTest, EachMessageHasTheFieldsOfItsSchema) {
  for (const SchemaRow& row : Schema()) {
    SCOPED_TRACE(std::string(row.message));
    const Descriptor* type = Find(row.message);
    ASSERT_NE(type, nullptr);
    const std::vector<FieldRow> expected = ParseFields(row.fields);
    ASSERT_EQ(type->field_count(), static_cast<int>(expected.size()));
    for (int i = 0; i < type->field_count(); ++i) {
      const FieldDescriptor* field = type->field(i);
      const FieldRow& want = expected[i];
      SCOPED_TRACE(want.name);
      EXPECT_EQ(field->name(), want.name);
      EXPECT_EQ(field->number(), want.number);
      EXPECT_EQ(field->is_repeated() ? "repeated" : "optional", want.label);
      EXPECT_FALSE(field->has_default_value());
      EXPECT_FALSE(field->is_packed());
      EXPECT_EQ(field->json_name(), LowerCamel(want.name));
      if (want.type.starts_with("enum ")) {
        EXPECT_EQ(field->type(), FieldDescriptor::TYPE_INT32);
        EXPECT_NE(type->FindEnumTypeByName(want.type.substr(5)), nullptr);
      } else {
        EXPECT_EQ(field->type_name(), want.type);
      }
    }
  }
}

TEST(SchemaTableTest, TableCoversTheHeaderAndEveryRegisteredType) {
  std::set<std::string> in_schema;
  for (const SchemaRow& row : Schema()) in_schema.insert(std::string(row.message));
  std::set<std::string> registered = {"Base"};
  for (const auto& [id, prototype] : RithmicTemplates::Table()) {
    registered.insert(prototype->GetDescriptor()->name());
  }
  EXPECT_EQ(in_schema, registered);
}

// The zero value of an enum is its name in capitals run together, then _UNSPECIFIED.
TEST(SchemaTableTest, EnumZeroValues) {
  int enums = 0;
  for (const SchemaRow& row : Schema()) {
    const Descriptor* type = Find(row.message);
    ASSERT_NE(type, nullptr);
    for (int i = 0; i < type->enum_type_count(); ++i) {
      const EnumDescriptor* e = type->enum_type(i);
      ++enums;
      std::string expected;
      for (char c : e->name()) expected.push_back(static_cast<char>(std::toupper(c)));
      expected += "_UNSPECIFIED";
      ASSERT_NE(e->FindValueByNumber(0), nullptr) << e->full_name();
      EXPECT_EQ(e->value(0)->number(), 0) << e->full_name();
      EXPECT_EQ(e->FindValueByNumber(0)->name(), expected) << e->full_name();
    }
  }
  EXPECT_EQ(enums, 21);
}

}  // namespace
}  // namespace vc::rithmic::test
