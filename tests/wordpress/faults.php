<?php
// A must-use plugin of the test site: requests that name "panne" end in a PHP fatal error, as a
// site with a broken plugin or theme answers (WordPress's "critical error" page, status 500).
function zvr_fault_if($text) {
    if (is_string($text) && strpos($text, 'panne') !== false) {
        zvr_missing_function_of_a_broken_plugin();
    }
}
add_filter('authenticate', function ($user, $username) {
    zvr_fault_if($username);
    return $user;
}, 1, 2);
add_filter('rest_pre_insert_comment', function ($comment) {
    zvr_fault_if($comment['comment_content'] ?? '');
    return $comment;
}, 1);
