/*
 * Checks the compiled rti message descriptors against a table of their schemas. Four of the tests
 * walk the rows of Schema(), look each message up with Find and compare what its descriptor
 * reports with the expected values; for the fields these come from the row's text, split by
 * ParseFields. File names and JSON names are not in the table but derived by FileNameOf and
 * LowerCamel. The remaining test compares the row names with the types registered in
 * RithmicTemplates. A schema change has to be made in the table too, and a new message or enum
 * also in the expected counts.
 */
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <cctype>
#include <map>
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
  // The name without the rti package, which Find puts in front. It also has to equal the
  // descriptor's short name, since the registration test compares the two as strings.
  std::string_view message;
  // One field a line, in four words, or five for an enum, such as "infra_type 153621 optional enum
  // SysInfraType". The lines follow the declaration order of the .proto file, not the numbers:
  // RequestLogin starts with 154467, 153634, 132760. Sorting them would break the comparison by
  // index.
  std::string_view fields;
};

// Holds the expected schemas. A field number does not fix a name or a type across messages, so one
// row cannot be filled in from another: 110116 is an int32 with an enum in RequestSearchSymbols
// and a string in ResponseSearchSymbols, 149138 is the uint32 presence_bits in LastTrade and the
// bool has_settlement_price_flag in TimeBar, and 157955 is a double for an instrument but a string
// for an account. Numbers have to be unique only within one message.
const std::vector<SchemaRow>& Schema() {
  // Built on the first call and then kept for the whole run, so the tests share one copy and the
  // returned reference stays valid. The rows hold string_views into literals, which live as long
  // as the program; a row made from a temporary std::string would leave its views dangling.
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

      {"RequestPnLPositionUpdates", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        request 100000 optional enum Request
        fcm_id 154013 optional string
        ib_id 154014 optional string
        account_id 154008 optional string
        rms_updates_only 154968 optional bool
     )"},
      {"ResponsePnLPositionUpdates", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rp_code 132766 repeated string
     )"},
      {"RequestPnLPositionSnapshot", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        fcm_id 154013 optional string
        ib_id 154014 optional string
        account_id 154008 optional string
     )"},
      {"ResponsePnLPositionSnapshot", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rp_code 132766 repeated string
     )"},
      {"InstrumentPnLPositionUpdate", R"(
        template_id 154467 optional int32
        is_snapshot 110121 optional bool
        fcm_id 154013 optional string
        ib_id 154014 optional string
        account_id 154008 optional string
        symbol 110100 optional string
        exchange 110101 optional string
        product_code 100749 optional string
        instrument_type 110116 optional string
        fill_buy_qty 154041 optional int32
        fill_sell_qty 154042 optional int32
        order_buy_qty 154037 optional int32
        order_sell_qty 154038 optional int32
        buy_qty 154260 optional int32
        sell_qty 154261 optional int32
        avg_open_fill_price 154434 optional double
        day_open_pnl 157954 optional double
        day_closed_pnl 157955 optional double
        day_pnl 157956 optional double
        day_open_pnl_offset 157957 optional double
        day_closed_pnl_offset 157958 optional double
        mtm_security 154263 optional string
        open_long_options_value 157105 optional string
        open_short_options_value 157106 optional string
        closed_options_value 157107 optional string
        option_cash_reserved 157111 optional string
        open_position_pnl 156961 optional string
        open_position_quantity 156962 optional int32
        closed_position_pnl 156963 optional string
        closed_position_quantity 156964 optional int32
        net_quantity 156967 optional int32
        ssboe 150100 optional int32
        usecs 150101 optional int32
     )"},
      {"AccountPnLPositionUpdate", R"(
        template_id 154467 optional int32
        is_snapshot 110121 optional bool
        fcm_id 154013 optional string
        ib_id 154014 optional string
        account_id 154008 optional string
        fill_buy_qty 154041 optional int32
        fill_sell_qty 154042 optional int32
        order_buy_qty 154037 optional int32
        order_sell_qty 154038 optional int32
        buy_qty 154260 optional int32
        sell_qty 154261 optional int32
        open_long_options_value 157105 optional string
        open_short_options_value 157106 optional string
        closed_options_value 157107 optional string
        option_cash_reserved 157111 optional string
        rms_account_commission 157113 optional string
        open_position_pnl 156961 optional string
        open_position_quantity 156962 optional int32
        closed_position_pnl 156963 optional string
        closed_position_quantity 156964 optional int32
        net_quantity 156967 optional int32
        excess_buy_margin 156991 optional string
        margin_balance 156977 optional string
        min_margin_balance 156976 optional string
        min_account_balance 156968 optional string
        account_balance 156970 optional string
        cash_on_hand 156971 optional string
        option_closed_pnl 157118 optional string
        percent_maximum_allowable_loss 156965 optional string
        option_open_pnl 157117 optional string
        mtm_account 154262 optional string
        available_buying_power 157015 optional string
        used_buying_power 157014 optional string
        reserved_buying_power 157013 optional string
        excess_sell_margin 156992 optional string
        day_open_pnl 157954 optional string
        day_closed_pnl 157955 optional string
        day_pnl 157956 optional string
        day_open_pnl_offset 157957 optional string
        day_closed_pnl_offset 157958 optional string
        ssboe 150100 optional int32
        usecs 150101 optional int32
     )"},
      {"RequestLoginInfo", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
     )"},
      {"ResponseLoginInfo", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rp_code 132766 repeated string
        fcm_id 154013 optional string
        ib_id 154014 optional string
        user 131003 optional string
        first_name 154216 optional string
        last_name 154217 optional string
        email_address 150110 optional string
        user_type 154036 optional enum UserType
        order_copy_status 158206 optional string
        country_code 154712 optional string
        state_code 154713 optional string
        address_street_1 144511 optional string
        address_street_2 144512 optional string
        address_city 144513 optional string
        address_state 144514 optional string
        address_country 144515 optional string
        address_zip 144519 optional string
        phone_residence 144516 optional string
        phone_work 144517 optional string
        phone_mobile 144518 optional string
        tp_max_session_count 140000 optional int32
        op_max_session_count 140012 optional int32
     )"},
      {"RequestAccountList", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        fcm_id 154013 optional string
        ib_id 154014 optional string
        user_type 154036 optional enum UserType
     )"},
      {"ResponseAccountList", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rq_handler_rp_code 132764 repeated string
        rp_code 132766 repeated string
        fcm_id 154013 optional string
        ib_id 154014 optional string
        account_id 154008 optional string
        account_name 154002 optional string
        account_currency 154383 optional string
        loss_limit 154019 optional string
        account_creation_ssboe 153171 optional int32
        account_creation_usecs 153172 optional int32
        account_auto_liquidate 131035 optional string
        auto_liq_threshold_current_value 131040 optional string
     )"},
      {"RequestTradeRoutes", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        subscribe_for_updates 154352 optional bool
     )"},
      {"ResponseTradeRoutes", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rq_handler_rp_code 132764 repeated string
        rp_code 132766 repeated string
        fcm_id 154013 optional string
        ib_id 154014 optional string
        exchange 110101 optional string
        trade_route 112016 optional string
        status 131407 optional string
        is_default 154689 optional bool
     )"},
      {"TradeRoute", R"(
        template_id 154467 optional int32
        fcm_id 154013 optional string
        ib_id 154014 optional string
        exchange 110101 optional string
        trade_route 112016 optional string
        status 131407 optional string
        is_default 154689 optional bool
     )"},
      {"RequestSubscribeForOrderUpdates", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        fcm_id 154013 optional string
        ib_id 154014 optional string
        account_id 154008 optional string
     )"},
      {"ResponseSubscribeForOrderUpdates", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rp_code 132766 repeated string
     )"},
      {"RequestShowOrders", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        fcm_id 154013 optional string
        ib_id 154014 optional string
        account_id 154008 optional string
     )"},
      {"ResponseShowOrders", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rp_code 132766 repeated string
     )"},
      {"RequestExitPosition", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        window_name 154629 optional string
        fcm_id 154013 optional string
        ib_id 154014 optional string
        account_id 154008 optional string
        symbol 110100 optional string
        exchange 110101 optional string
        trading_algorithm 154698 optional string
        manual_or_auto 154710 optional enum OrderPlacement
     )"},
      {"ResponseExitPosition", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rq_handler_rp_code 132764 repeated string
        rp_code 132766 repeated string
        symbol 110100 optional string
        exchange 110101 optional string
     )"},
      {"RequestNewOrder", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        user_tag 154119 optional string
        window_name 154629 optional string
        fcm_id 154013 optional string
        ib_id 154014 optional string
        account_id 154008 optional string
        symbol 110100 optional string
        exchange 110101 optional string
        quantity 112004 optional int32
        price 110306 optional double
        trigger_price 149247 optional double
        transaction_type 112003 optional enum TransactionType
        duration 112005 optional enum Duration
        price_type 112008 optional enum PriceType
        trade_route 112016 optional string
        manual_or_auto 154710 optional enum OrderPlacement
        trailing_stop 157063 optional bool
        trail_by_ticks 157064 optional int32
        trail_by_price_id 157065 optional int32
        release_at_ssboe 154487 optional int32
        release_at_usecs 154549 optional int32
        cancel_at_ssboe 157085 optional int32
        cancel_at_usecs 157086 optional int32
        cancel_after_secs 154488 optional int32
        if_touched_symbol 154451 optional string
        if_touched_exchange 154452 optional string
        if_touched_condition 154453 optional enum Condition
        if_touched_price_field 154454 optional enum PriceField
        if_touched_price 153632 optional double
     )"},
      {"ResponseNewOrder", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        user_tag 154119 optional string
        rq_handler_rp_code 132764 repeated string
        rp_code 132766 repeated string
        basket_id 110300 optional string
        ssboe 150100 optional int32
        usecs 150101 optional int32
     )"},
      {"RequestModifyOrder", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        window_name 154629 optional string
        fcm_id 154013 optional string
        ib_id 154014 optional string
        account_id 154008 optional string
        basket_id 110300 optional string
        symbol 110100 optional string
        exchange 110101 optional string
        quantity 112004 optional int32
        price 110306 optional double
        trigger_price 149247 optional double
        price_type 112008 optional enum PriceType
        manual_or_auto 154710 optional enum OrderPlacement
        trailing_stop 157063 optional bool
        trail_by_ticks 157064 optional int32
        if_touched_symbol 154451 optional string
        if_touched_exchange 154452 optional string
        if_touched_condition 154453 optional enum Condition
        if_touched_price_field 154454 optional enum PriceField
        if_touched_price 153632 optional double
     )"},
      {"ResponseModifyOrder", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rq_handler_rp_code 132764 repeated string
        rp_code 132766 repeated string
        basket_id 110300 optional string
        ssboe 150100 optional int32
        usecs 150101 optional int32
     )"},
      {"RequestCancelOrder", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        window_name 154629 optional string
        fcm_id 154013 optional string
        ib_id 154014 optional string
        account_id 154008 optional string
        basket_id 110300 optional string
        manual_or_auto 154710 optional enum OrderPlacement
     )"},
      {"ResponseCancelOrder", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rq_handler_rp_code 132764 repeated string
        rp_code 132766 repeated string
        basket_id 110300 optional string
        ssboe 150100 optional int32
        usecs 150101 optional int32
     )"},
      {"RequestCancelAllOrders", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        fcm_id 154013 optional string
        ib_id 154014 optional string
        account_id 154008 optional string
        user_type 154036 optional enum UserType
        manual_or_auto 154710 optional enum OrderPlacement
     )"},
      {"ResponseCancelAllOrders", R"(
        template_id 154467 optional int32
        user_msg 132760 repeated string
        rp_code 132766 repeated string
     )"},
      {"RithmicOrderNotification", R"(
        template_id 154467 optional int32
        user_tag 154119 optional string
        notify_type 153625 optional enum NotifyType
        is_snapshot 110121 optional bool
        status 110303 optional string
        basket_id 110300 optional string
        original_basket_id 154497 optional string
        linked_basket_ids 110358 optional string
        fcm_id 154013 optional string
        ib_id 154014 optional string
        user_id 131003 optional string
        account_id 154008 optional string
        symbol 110100 optional string
        exchange 110101 optional string
        trade_exchange 112021 optional string
        trade_route 112016 optional string
        exchange_order_id 149238 optional string
        instrument_type 110116 optional string
        completion_reason 149273 optional string
        quantity 112004 optional int32
        quan_release_pending 112027 optional int32
        price 110306 optional double
        trigger_price 149247 optional double
        transaction_type 112003 optional enum TransactionType
        duration 112005 optional enum Duration
        price_type 112008 optional enum PriceType
        orig_price_type 154770 optional enum PriceType
        manual_or_auto 154710 optional enum OrderPlacement
        bracket_type 157087 optional enum BracketType
        avg_fill_price 110322 optional double
        total_fill_size 154111 optional int32
        total_unfilled_size 154112 optional int32
        sequence_number 112002 optional string
        orig_sequence_number 149263 optional string
        cor_sequence_number 149264 optional string
        currency 154382 optional string
        country_code 154172 optional string
        text 120008 optional string
        report_text 120028 optional string
        remarks 154806 optional string
        window_name 154629 optional string
        originator_window_name 154671 optional string
        cancel_at_ssboe 157085 optional int32
        cancel_at_usecs 157086 optional int32
        cancel_after_secs 154488 optional int32
        ssboe 150100 optional int32
        usecs 150101 optional int32
     )"},
      {"ExchangeOrderNotification", R"(
        template_id 154467 optional int32
        user_tag 154119 optional string
        notify_type 153625 optional enum NotifyType
        is_snapshot 110121 optional bool
        is_rithmic_internal_msg 149373 optional bool
        report_type 120001 optional string
        status 110303 optional string
        basket_id 110300 optional string
        original_basket_id 154497 optional string
        linked_basket_ids 110358 optional string
        fcm_id 154013 optional string
        ib_id 154014 optional string
        user_id 131003 optional string
        account_id 154008 optional string
        symbol 110100 optional string
        exchange 110101 optional string
        trade_exchange 112021 optional string
        trade_route 112016 optional string
        exchange_order_id 149238 optional string
        tp_exchange_order_id 153647 optional string
        instrument_type 110116 optional string
        quantity 112004 optional int32
        price 110306 optional double
        trigger_price 149247 optional double
        transaction_type 112003 optional enum TransactionType
        duration 112005 optional enum Duration
        price_type 112008 optional enum PriceType
        orig_price_type 154770 optional enum PriceType
        manual_or_auto 154710 optional enum OrderPlacement
        bracket_type 157087 optional enum BracketType
        confirmed_size 110329 optional int32
        confirmed_time 110326 optional string
        confirmed_date 110327 optional string
        confirmed_id 110330 optional string
        modified_size 149267 optional int32
        modified_time 149268 optional string
        modified_date 149269 optional string
        modify_id 149244 optional string
        cancelled_size 110318 optional int32
        cancelled_time 110319 optional string
        cancelled_date 110320 optional string
        cancelled_id 110321 optional string
        fill_price 110307 optional double
        fill_size 110308 optional int32
        fill_time 110309 optional string
        fill_date 110310 optional string
        fill_id 110311 optional string
        avg_fill_price 110322 optional double
        total_fill_size 154111 optional int32
        total_unfilled_size 154112 optional int32
        trigger_id 149266 optional string
        trail_by_ticks 157064 optional int32
        trail_by_price_id 157065 optional int32
        sequence_number 112002 optional string
        orig_sequence_number 149263 optional string
        cor_sequence_number 149264 optional string
        currency 154382 optional string
        country_code 154172 optional string
        text 120008 optional string
        report_text 120028 optional string
        remarks 154806 optional string
        window_name 154629 optional string
        originator_window_name 154671 optional string
        cancel_at_ssboe 157085 optional int32
        cancel_at_usecs 157086 optional int32
        cancel_after_secs 154488 optional int32
        ssboe 150100 optional int32
        usecs 150101 optional int32
        source_ssboe 150400 optional int32
        source_usecs 150401 optional int32
        source_nsecs 150404 optional int32
        exch_receipt_ssboe 150405 optional int32
        exch_receipt_nsecs 150406 optional int32
     )"},

  };
  return schema;
}

// One field as ParseFields reads it from a table line. The strings are owned copies, so a row
// outlives the stream it was read from. For an enum field, type holds both words, as in "enum
// BarType"; for the others it is just the scalar name, as in "double".
struct FieldRow {
  std::string name;
  int number = 0;
  std::string label;
  std::string type;
};

// Splits the text of a row into fields, in the order of the lines. "template_id 154467 optional
// int32" becomes name template_id, number 154467, label optional and type int32. A line with fewer
// than four words, or with a number that does not parse, yields nothing; the field count check in
// EachMessageHasTheFieldsOfItsSchema is what turns such a dropped line into a failure.
std::vector<FieldRow> ParseFields(std::string_view text) {
  std::vector<FieldRow> rows;
  // The braces matter: with round brackets this would declare a function named lines that takes a
  // std::string called text. The copy turns the view into the std::string that the stream is built
  // from.
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    // A fresh row for each line, so nothing from a line that failed halfway gets into the next.
    FieldRow row;
    // The raw strings open with a line break and end with an indented line that holds no words, so
    // the first and last lines are blank; reading a name from them fails and they are passed over.
    if (!(words >> row.name >> row.number >> row.label >> row.type)) continue;
    std::string enum_name;
    // Only enum fields have a fifth word. Joining it with one blank makes "enum BarType", whose
    // first five characters the field test looks for and then cuts off.
    if (words >> enum_name) row.type += " " + enum_name;
    rows.push_back(row);
  }
  return rows;
}

// "RequestPnLPositionUpdates" -> "request_pnl_position_updates.proto".
std::string FileNameOf(std::string_view message) {
  std::string name(message);
  // The capital L in PnL would otherwise count as the start of a word, and
  // RequestPnLPositionUpdates would give request_pn_l_position_updates.proto. Only the first
  // occurrence is changed, which is enough because no name in the table has a second one.
  if (auto at = name.find("PnL"); at != std::string::npos) name.replace(at, 3, "Pnl");
  std::string file;
  for (char c : name) {
    // An underscore goes before each capital except one at the very start, where the output is
    // still empty: BestBidOffer gives best_bid_offer. Two capitals in a row would be split apart,
    // so a message name with such an abbreviation needs its own treatment, like PnL above. The
    // cast keeps negative chars away from std::isupper, whose behaviour is undefined for them.
    if (std::isupper(static_cast<unsigned char>(c)) && !file.empty()) file.push_back('_');
    file.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  // The name is bare, with no directory. A descriptor reports the path of its .proto file relative
  // to the import root it was compiled from, so the files are expected to sit directly at that
  // root.
  return file + ".proto";
}

// "template_id" -> "templateId": the JSON name when the schema declares none of its own.
std::string LowerCamel(std::string_view name) {
  std::string camel;
  // Remembers an underscore until the next other character, which is then raised and clears the
  // flag; the underscore itself is dropped. aggressor_exchange_order_id gives
  // aggressorExchangeOrderId.
  bool upper = false;
  for (char c : name) {
    if (c == '_') {
      upper = true;
      continue;
    }
    // A digit has no upper case and passes unchanged, so address_street_1 gives addressStreet1.
    // The first letter stays as it is when no underscore came before it.
    camel.push_back(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
    upper = false;
  }
  return camel;
}

// Looks a message up in the pool of generated descriptors, which knows the schemas of the
// generated code linked into the test. A null result therefore means a misspelt row or a message
// whose generated code is not linked, and the callers assert on it before they use the pointer.
// The pool owns the descriptor, so the pointer stays valid for the whole run and must not be
// deleted.
const Descriptor* Find(std::string_view message) {
  return DescriptorPool::generated_pool()->FindMessageTypeByName("rti." + std::string(message));
}

// Checks that each .proto file stands alone: one top-level message, which gives the file its name,
// in package rti, with no imports, services or extensions. Because nothing is imported, an enum
// that several messages need is declared again in each of them, which is why RequestNewOrder and
// RequestModifyOrder have different PriceType descriptors.
TEST(SchemaTableTest, EachMessageIsAloneInItsFile) {
  for (const SchemaRow& row : Schema()) {
    // The trace adds the message name to each failure report, which would otherwise show the same
    // source line whichever row failed.
    SCOPED_TRACE(std::string(row.message));
    const Descriptor* type = Find(row.message);
    // ASSERT rather than EXPECT because the next statement dereferences type. It ends the whole
    // test, so the rows after a missing message are not checked in that run.
    ASSERT_NE(type, nullptr);
    const FileDescriptor* file = type->file();
    EXPECT_EQ(file->name(), FileNameOf(row.message));
    EXPECT_EQ(file->package(), "rti");
    // proto2 tracks the presence of each optional scalar. The has_ methods, and the writing of
    // values that were set to zero or false, depend on it in these messages.
    EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO2);
    EXPECT_EQ(file->message_type_count(), 1);
    // Enums may stand only inside messages. At file level their value names would all share the
    // rti scope, and repeated names, such as those of the PriceType enums, would clash between
    // files.
    EXPECT_EQ(file->enum_type_count(), 0);
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_EQ(file->service_count(), 0);
    EXPECT_EQ(file->extension_count(), 0);
    // Counts nested messages, not enums, so a message that declares its own enums still passes.
    EXPECT_EQ(type->nested_type_count(), 0);
    EXPECT_EQ(type->oneof_decl_count(), 0);
    EXPECT_EQ(type->extension_range_count(), 0);
  }
}

// Compares each field by position with its table line and also rules out declared defaults and
// packed encoding. field(i) follows the declaration order of the .proto file, so swapping two
// declarations fails here even though the encoded bytes would be the same.
TEST(SchemaTableTest, EachMessageHasTheFieldsOfItsSchema) {
  for (const SchemaRow& row : Schema()) {
    SCOPED_TRACE(std::string(row.message));
    const Descriptor* type = Find(row.message);
    ASSERT_NE(type, nullptr);
    const std::vector<FieldRow> expected = ParseFields(row.fields);
    // Has to be an ASSERT: the loop below uses i as an index into expected, and a table row
    // shorter than the message would be read past its end. A missing or surplus line, or one that
    // ParseFields skipped, stops the test here.
    ASSERT_EQ(type->field_count(), static_cast<int>(expected.size()));
    for (int i = 0; i < type->field_count(); ++i) {
      const FieldDescriptor* field = type->field(i);
      const FieldRow& want = expected[i];
      // Stacks on the trace of the message, so a failure names both the message and the expected
      // field.
      SCOPED_TRACE(want.name);
      EXPECT_EQ(field->name(), want.name);
      EXPECT_EQ(field->number(), want.number);
      EXPECT_EQ(field->is_repeated() ? "repeated" : "optional", want.label);
      // With no declared default, an absent field reads as 0, false or empty text, and that is
      // what lets the zero value of an enum stand for an unset field.
      EXPECT_FALSE(field->has_default_value());
      // Unpacked means that each element of a repeated number carries its own key. It matters for
      // fields such as data_bar_ssboe and has_aggregated_quotes; strings cannot be packed at all.
      EXPECT_FALSE(field->is_packed());
      // protoc fills in the JSON name by the rule that LowerCamel follows, so a difference here
      // with a matching field name means that the .proto file sets json_name itself.
      EXPECT_EQ(field->json_name(), LowerCamel(want.name));
      // An enum line gets two checks: the field itself is an int32, and the message nests an enum
      // of the given name. The descriptor holds no link between the two, so the table records
      // which enum the numbers of a field come from. Being an int32 also means that a value the
      // enum does not list stays in the field instead of going to the unknown fields.
      if (want.type.starts_with("enum ")) {
        EXPECT_EQ(field->type(), FieldDescriptor::TYPE_INT32);
        // substr(5) cuts off "enum ", turning "enum BarType" into "BarType". The search covers
        // only enums nested in this message, and one enum may serve two fields, as PriceType does
        // for price_type and orig_price_type in the order notifications.
        EXPECT_NE(type->FindEnumTypeByName(want.type.substr(5)), nullptr);
      } else {
        // type_name() gives the schema's own word for a scalar, such as "uint64" or "double",
        // which is the spelling the table uses. It tells int32 from uint32, although both have the
        // same wire type.
        EXPECT_EQ(field->type_name(), want.type);
      }
    }
  }
}

// Compares two sets of names, so it fails both for a registered message without a row and for a
// row whose message is not registered. Being sets, they do not show a row entered twice; the size
// check at the end of FieldNumbersStayInTheThreeByteRange does, since 55 rows would become 56.
TEST(SchemaTableTest, TableCoversTheHeaderAndEveryRegisteredType) {
  std::set<std::string> in_schema;
  for (const SchemaRow& row : Schema()) in_schema.insert(std::string(row.message));
  // Base is put in by hand, so its row has a counterpart whether or not the template table holds
  // it. Its only field is template_id.
  std::set<std::string> registered = {"Base"};
  // Only the type of the prototype matters here; the id it is registered under is not checked.
  for (const auto& [id, prototype] : RithmicTemplates::Table()) {
    registered.insert(prototype->GetDescriptor()->name());
  }
  EXPECT_EQ(in_schema, registered);
}

// The zero value of an enum is its name in capitals run together, then _UNSPECIFIED; four
// enums name theirs otherwise.
TEST(SchemaTableTest, EnumZeroValues) {
  // Keyed by full name because the same short name goes both ways: UserType starts with
  // USER_TYPE_ADMIN in ResponseLoginInfo and RequestCancelAllOrders, while the one in
  // RequestAccountList is not listed and so has to start with USERTYPE_UNSPECIFIED. Likewise,
  // OrderPlacement has a bare UNSPECIFIED only in RequestExitPosition.
  const std::map<std::string, std::string> exceptions = {
      {"rti.ResponseLoginInfo.UserType", "USER_TYPE_ADMIN"},
      {"rti.RequestCancelAllOrders.UserType", "USER_TYPE_ADMIN"},
      {"rti.RequestPnLPositionUpdates.Request", "UNSPECIFIED"},
      {"rti.RequestExitPosition.OrderPlacement", "UNSPECIFIED"},
  };
  int enums = 0;
  int regular = 0;
  for (const SchemaRow& row : Schema()) {
    const Descriptor* type = Find(row.message);
    ASSERT_NE(type, nullptr);
    // Walks the enums that the message declares, not those that the table names. The rows name 47
    // different ones, counted per message, so the 50 expected below takes in three that no row
    // mentions.
    for (int i = 0; i < type->enum_type_count(); ++i) {
      const EnumDescriptor* e = type->enum_type(i);
      ++enums;
      std::string expected;
      // SysInfraType becomes SYSINFRATYPE and then SYSINFRATYPE_UNSPECIFIED. The prefix keeps
      // names apart because enum values live in the scope of the enclosing message: two enums in
      // one message could not both have a plain UNSPECIFIED.
      for (char c : e->name()) expected.push_back(static_cast<char>(std::toupper(c)));
      expected += "_UNSPECIFIED";
      if (auto it = exceptions.find(e->full_name()); it != exceptions.end()) {
        expected = it->second;
      } else {
        // Counts only the enums without an entry in the map. If an entry no longer matches because
        // its enum was renamed, the loop does not report the entry, but the renamed enum then
        // counts as regular and the total is no longer 46.
        ++regular;
      }
      // value(0) is the value declared first, not the one numbered 0, so both its number and its
      // name are checked. The fields are int32 and read 0 when absent, so this is the value an
      // unset field appears to have; for ResponseLoginInfo that is USER_TYPE_ADMIN, and only the
      // presence check tells the two cases apart.
      EXPECT_EQ(e->value(0)->number(), 0) << e->full_name();
      EXPECT_EQ(e->value(0)->name(), expected) << e->full_name();
    }
  }
  // 50 less the four exceptions gives 46. An added enum with a regular zero value raises both
  // numbers by one; an added exception raises only the first.
  EXPECT_EQ(enums, 50);
  EXPECT_EQ(regular, 46);
}

// Every key is a three-byte varint, and template_id has one number everywhere.
TEST(SchemaTableTest, FieldNumbersStayInTheThreeByteRange) {
  // A key is number * 8 + wire type, and three-byte varints run from 16384 to 2097151, which
  // allows field numbers 2048 to 262143. The bounds below are tighter: they are the lowest and
  // highest numbers in the table, 100000 (request) and 158206 (order_copy_status, key 1265650). A
  // new field outside them fails here even when its key still takes three bytes, and then the
  // bound has to move with the table.
  for (const SchemaRow& row : Schema()) {
    const Descriptor* type = Find(row.message);
    ASSERT_NE(type, nullptr);
    for (int i = 0; i < type->field_count(); ++i) {
      EXPECT_GE(type->field(i)->number(), 100000) << type->field(i)->full_name();
      EXPECT_LE(type->field(i)->number(), 158206) << type->field(i)->full_name();
    }
    // A shared number lets template_id be read before the type is known: the bytes of one of these
    // messages can be parsed as Base, which picks out template_id and treats the rest as unknown.
    // A message with another number for it would break that.
    const FieldDescriptor* template_id = type->FindFieldByName("template_id");
    ASSERT_NE(template_id, nullptr) << row.message;
    EXPECT_EQ(template_id->number(), 154467);
  }
  // These are 54 registered messages plus Base. The loops over Schema() would pass on an empty
  // table without checking anything, so the size also shows that the rows were there.
  EXPECT_EQ(Schema().size(), 55u);
}

}  // namespace
}  // namespace vc::rithmic::test
